// Reading and writing field values in every state, and BLOB streams.
#include <cstring>
#include <functional>
#include <string>

#include "dataset/DatasetFixture.h"
#include "dataset/KerbaBlobStream.h"
#include "framework/DB.h"

namespace kerba::test {
namespace {

using FieldDataTest = DatasetTest;

// Sizes the buffer from the stream's Size and rewinds to 0 before reading, so a stream that was
// already moved by a Seek, Write or SetPosition still yields every byte from the start.
std::string ReadAll(TStream& stream) {
  std::string bytes(static_cast<size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

// After Open the dataset stands on the first stored record, Smith, so each field kind is read from
// that one record without moving the cursor.
TEST_F(FieldDataTest, ReadsEveryKindFromTheRecord) {
  TTestDataset ds(FourPeople());
  ds.Open();
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 1);
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Smith");
  EXPECT_EQ(ds.FieldByName("Code")->AsString(), "S1");
  EXPECT_EQ(ds.FieldByName("Qty")->AsInteger(), 10);
  EXPECT_EQ(ds.FieldByName("Born")->AsString(), "01.02.1990");
  EXPECT_DOUBLE_EQ(ds.FieldByName("Price")->AsFloat(), 2.5);
  EXPECT_TRUE(ds.FieldByName("Flag")->AsBoolean());
  EXPECT_EQ(ds.FieldByName("Photo")->AsString(), "\xFF\xD8photo");
  EXPECT_EQ(ds.FieldByName("Notes")->AsString(), "note one");
}

// The image holds one record with every value left empty; the first six fields must still report a
// value (zero counts as one for their kinds), while the last six must report null.
TEST_F(FieldDataTest, ZeroIsAValueOnlyForSomeKinds) {
  TTestDataset ds(BuildImage({"I i", "L l", "B b", "F f", "C c", "T v", "D d", "E e", "X t", "S 5", "W s40", "O o"},
                             {{}}));
  ds.Open();
  for (const char* name : {"I", "L", "B", "F", "C", "T"}) EXPECT_FALSE(ds.FieldByName(name)->IsNull()) << name;
  for (const char* name : {"D", "E", "X", "S", "W", "O"}) EXPECT_TRUE(ds.FieldByName(name)->IsNull()) << name;
}

// RecNo is 1-based and RecordAt is 0-based, so SetRecNo(2) edits store record 1, which stays
// rsUnchanged until Post.
TEST_F(FieldDataTest, ValuesWrittenInAnEditReachTheStoreOnPost) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.SetRecNo(2);
  ds.Edit();
  ds.FieldByName("Name")->SetAsString("Adams-Jones");
  // The field is 9 characters wide, so "TOOLONGCODE" comes back as "TOOLONGCO" once posted.
  ds.FieldByName("Code")->SetAsString("TOOLONGCODE");  // cut to the field's size
  ds.FieldByName("Qty")->SetAsInteger(-7);
  ds.FieldByName("Born")->SetAsString("31.12.1999");
  ds.FieldByName("Price")->SetAsFloat(0.125);
  ds.FieldByName("Flag")->SetAsBoolean(true);
  ds.FieldByName("Notes")->SetAsString("memo text");
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Adams-Jones");  // the buffer, not yet the store
  EXPECT_EQ(ds.Store()->RecordAt(1)->State, rsUnchanged);
  ds.Post();

  // A clone reads from the store and not from the edit buffer, so every value it shows here proves
  // that Post carried it into the store.
  TTestDataset copy;
  copy.CloneSource = &ds;
  copy.Open();
  copy.SetRecNo(2);
  EXPECT_EQ(copy.FieldByName("Name")->AsString(), "Adams-Jones");
  EXPECT_EQ(copy.FieldByName("Code")->AsString(), "TOOLONGCO");
  EXPECT_EQ(copy.FieldByName("Qty")->AsInteger(), -7);
  EXPECT_EQ(copy.FieldByName("Born")->AsString(), "31.12.1999");
  EXPECT_DOUBLE_EQ(copy.FieldByName("Price")->AsFloat(), 0.125);
  EXPECT_TRUE(copy.FieldByName("Flag")->AsBoolean());
  EXPECT_EQ(copy.FieldByName("Notes")->AsString(), "memo text");
  copy.Close();
}

// Empty texts and cleared fields turn into null on Post, but an integer set to 0 keeps a real
// value of 0; the record is then marked rsModified.
TEST_F(FieldDataTest, EmptyTextsAndClearedValuesReadAsNull) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.Edit();
  ds.FieldByName("Name")->SetAsString("");
  ds.FieldByName("Code")->SetAsString("");
  ds.FieldByName("Qty")->SetAsInteger(0);
  ds.FieldByName("Born")->Clear();
  ds.FieldByName("Photo")->Clear();
  ds.Post();
  EXPECT_TRUE(ds.FieldByName("Name")->IsNull());
  EXPECT_TRUE(ds.FieldByName("Code")->IsNull());
  EXPECT_FALSE(ds.FieldByName("Qty")->IsNull());
  EXPECT_EQ(ds.FieldByName("Qty")->AsInteger(), 0);
  EXPECT_TRUE(ds.FieldByName("Born")->IsNull());
  EXPECT_TRUE(ds.FieldByName("Photo")->IsNull());
  EXPECT_EQ(ds.Store()->RecordAt(0)->State, rsModified);
}

// In an edit, an assigned ID raises no error but is dropped, so it still reads 1. On Append the
// store gives the next number, 5, after the four existing records, whatever value was assigned.
TEST_F(FieldDataTest, TheStoreNumbersNewRecordsAndIgnoresAssignedNumbers) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.Edit();
  EXPECT_NO_THROW(ds.FieldByName("ID")->SetAsInteger(77));
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 1);
  ds.Cancel();
  ds.Append();
  ds.FieldByName("ID")->SetAsInteger(77);
  ds.FieldByName("Name")->SetAsString("Evans");
  ds.Post();
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 5);
}

TEST_F(FieldDataTest, TextsLongerThanTheirFieldAreCutWithTheirEnd) {
  // A file may hold a String longer than its declared size, and a String may
  // declare a size that would otherwise make a short text.
  TTestDataset ds(BuildImage({"Long s5", "Short s20"}, {}));
  ds.Open();
  ds.Append();
  // "twenty characters ok" is exactly 20 characters, so an s20 field keeps it whole.
  ds.FieldByName("Short")->SetAsString("twenty characters ok");
  ds.Post();
  EXPECT_EQ(ds.FieldByName("Short")->AsString(), "twenty characters ok");
  // Write a longer text straight into the store, as a file could hold it.
  SetSlotText(ds.Store()->RecordAt(0)->Data + ds.Store()->FieldAt(0)->Offset, "abcdefghij");
  // First re-reads the record buffer from the store; without it the field would still show the
  // buffer filled before the direct write. The s5 field then cuts "abcdefghij" to "abcde".
  ds.First();
  EXPECT_EQ(ds.FieldByName("Long")->AsString(), "abcde");
}

// The checks run in order: first the state (browse is refused), then the read-only flag. The
// read-only message uses the DisplayLabel once one is set, and neither refusal changes the value.
TEST_F(FieldDataTest, WritingOutsideAnEditIsRefused) {
  TTestDataset ds(FourPeople());
  ds.Open();
  EXPECT_EQ(ErrorOf([&] { ds.FieldByName("Name")->SetAsString("x"); }), "Table is not in edit or insert mode");
  ds.FieldByName("Name")->SetReadOnly(true);
  ds.Edit();
  EXPECT_EQ(ErrorOf([&] { ds.FieldByName("Name")->SetAsString("x"); }), "Field 'Name' is read only!");
  ds.FieldByName("Name")->SetDisplayLabel("Family name");
  EXPECT_EQ(ErrorOf([&] { ds.FieldByName("Name")->SetAsString("x"); }), "Field 'Family name' is read only!");
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Smith");
}

// The filter state reads the store's own records: a handler that writes there
// would change a record past the edit cycle (read-only guards, events, key
// checks, change tracking) while the view is being built from it. Every such
// write is refused, on every path that runs the handler, and changes nothing.
TEST_F(FieldDataTest, WritesWhileRecordsAreFilteredAreRefused) {
  const struct {
    const char* field;
    std::function<void(TField&)> write;
  } writes[] = {
      {"Name", [](TField& f) { f.SetAsString("x"); }},
      {"Name", [](TField& f) { f.Clear(); }},
      {"Code", [](TField& f) { f.SetAsString("Z9"); }},
      {"Qty", [](TField& f) { f.SetAsInteger(99); }},
      {"ID", [](TField& f) { f.SetAsInteger(99); }},
  };
  const struct {
    const char* name;
    std::function<void(TTestDataset&)> run;
  } paths[] = {
      {"filtering the view", [](TTestDataset& ds) { ds.SetFiltered(true); }},
      {"FindFirst", [](TTestDataset& ds) { ds.FindFirst(); }},
      {"FindLast with a filter text", [](TTestDataset& ds) {
         ds.SetFilter("Qty > 5");
         ds.FindLast();
       }},
  };
  // Each write is tried on each path with a fresh dataset. Next puts the cursor on adams, so the
  // checks after the error also show that the current record did not move.
  for (const auto& path : paths) {
    for (const auto& write : writes) {
      SCOPED_TRACE(std::string(path.name) + " writing " + write.field);
      TTestDataset ds(FourPeople());
      ds.Open();
      ds.Next();
      // The handler holds write by reference; that is valid because it is cleared before the loop
      // iteration ends.
      ds.OnFilterRecord = [&](TDataSet& d, bool&) { write.write(*d.FieldByName(write.field)); };
      // After the refusal the state must be back in browse with no changes counted, and every
      // column must hold its original values.
      EXPECT_EQ(ErrorOf([&] { path.run(ds); }), "Records cannot be changed while they are being filtered");
      ds.OnFilterRecord = nullptr;
      EXPECT_EQ(ds.State(), dsBrowse);
      EXPECT_EQ(ds.FieldByName("Name")->AsString(), "adams");
      EXPECT_EQ(ds.ChangeCount(), 0);
      EXPECT_EQ(ds.Column("Name"), "Smith,adams,Brown,Clark");
      EXPECT_EQ(ds.Column("Code"), "S1,A2,B3,C4");
      EXPECT_EQ(ds.Column("Qty"), "10,0,30,20");
      EXPECT_EQ(ds.Column("ID"), "1,2,3,4");
    }
  }
}

TEST_F(FieldDataTest, ValidationRunsBeforeTheValueIsStored) {
  TTestDataset ds(FourPeople());
  ds.Open();
  // The handler throws on a negative value before the value reaches the buffer, so Qty still reads
  // 10 after the failed assignment.
  ds.FieldByName("Qty")->OnValidate = [](TField& f) {
    if (f.AsInteger() < 0) throw EDatabaseError("negative");
  };
  ds.Edit();
  EXPECT_EQ(ErrorOf([&] { ds.FieldByName("Qty")->SetAsInteger(-1); }), "negative");
  EXPECT_EQ(ds.FieldByName("Qty")->AsInteger(), 10);
}

TEST_F(FieldDataTest, CalculatedFieldsLiveInTheBufferArea) {
  TTestDataset ds(FourPeople());
  auto total = std::make_unique<TFloatField>();
  total->SetFieldName("Total");
  total->SetFieldKind(fkCalculated);
  // The calculated field and the data fields are added before Open, so the dataset works with
  // exactly these four fields.
  ds.Fields().Add(std::move(total));
  for (const char* name : {"Name", "Qty", "Price"}) {
    std::unique_ptr<TField> field = CreateFieldOfType(std::string(name) == "Name"  ? ftString
                                                      : std::string(name) == "Qty" ? ftInteger
                                                                                   : ftFloat);
    field->SetFieldName(name);
    if (std::string(name) == "Name") field->SetSize(40);
    ds.Fields().Add(std::move(field));
  }
  std::string calcError;
  // Smith gives 10 × 2.5 = 25. Adams has Qty 0, which is not null for an integer, so Total is 0.0.
  // Brown gives 217.5. The attempt to write Qty inside the handler is refused with "Cannot edit
  // CalcFields".
  ds.OnCalcFields = [&](TDataSet& d) {
    if (!d.FieldByName("Qty")->IsNull())
      d.FieldByName("Total")->SetAsFloat(d.FieldByName("Qty")->AsInteger() * d.FieldByName("Price")->AsFloat());
    calcError = ErrorOf([&] { d.FieldByName("Qty")->SetAsInteger(1); });
  };
  ds.Open();
  EXPECT_DOUBLE_EQ(ds.FieldByName("Total")->AsFloat(), 25.0);
  EXPECT_EQ(calcError, "Cannot edit CalcFields");
  ds.Next();
  EXPECT_DOUBLE_EQ(ds.FieldByName("Total")->AsFloat(), 0.0);
  ds.Next();
  EXPECT_DOUBLE_EQ(ds.FieldByName("Total")->AsFloat(), 217.5);
}

TEST_F(FieldDataTest, InsertingIntoAnEmptyTableCalculatesWithoutDataValues) {
  // The "~5~" part of the definition is the default that Append puts into the new buffer.
  TTestDataset ds(BuildImage({"Qty i~5~"}));
  auto qty = std::make_unique<TIntegerField>();
  qty->SetFieldName("Qty");
  ds.Fields().Add(std::move(qty));
  auto twice = std::make_unique<TIntegerField>();
  twice->SetFieldName("Twice");
  twice->SetFieldKind(fkCalculated);
  ds.Fields().Add(std::move(twice));
  ds.Open();
  ds.Append();
  EXPECT_EQ(ds.FieldByName("Qty")->AsInteger(), 5);  // the default reached the buffer
  // A calculation for the new record reads no data values: the calculation
  // state is neither the insert nor the filter state.
  const TDataSetState saved = ds.SetTempState(dsCalcFields);
  const bool qtyNull = ds.FieldByName("Qty")->IsNull();
  ds.RestoreState(saved);
  EXPECT_TRUE(qtyNull);
  ds.Cancel();
}

// OldValue follows the last commit and not the last Post: it still reads "Smith" after "Smyth" is
// posted, and becomes "Smyth" only after CommitChanges.
TEST_F(FieldDataTest, OldValuesAreTheValuesOfTheLastCommit) {
  TTestDataset ds(FourPeople());
  ds.Open();
  EXPECT_EQ(ds.FieldByName("Name")->OldValue().AsString(), "Smith");
  ds.Edit();
  ds.FieldByName("Name")->SetAsString("Smyth");
  ds.Post();
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Smyth");
  EXPECT_EQ(ds.FieldByName("Name")->OldValue().AsString(), "Smith");
  ds.CommitChanges();
  EXPECT_EQ(ds.FieldByName("Name")->OldValue().AsString(), "Smyth");
}

TEST_F(FieldDataTest, BlobStreamsReadACopyAndWriteBackWhenDestroyed) {
  TTestDataset ds(FourPeople());
  ds.Open();
  TField* photo = ds.FieldByName("Photo");
  {
    // A read stream works on a copy. Moving its position changes nothing, and destroying it leaves
    // the dataset in browse.
    auto stream = ds.CreateBlobStream(photo, bmRead);
    EXPECT_EQ(ReadAll(*stream), "\xFF\xD8photo");
    stream->SetPosition(2);
  }
  EXPECT_EQ(ds.State(), dsBrowse);

  ds.Edit();
  {
    auto stream = ds.CreateBlobStream(photo, bmReadWrite);
    // The stream's contents are written back only when the stream is destroyed at the end of this
    // block, which is why the field still shows the old bytes here.
    stream->Seek(0, soEnd);
    stream->Write("!!", 2);
    EXPECT_EQ(photo->AsString(), "\xFF\xD8photo");  // not written back yet
  }
  EXPECT_EQ(photo->AsString(), "\xFF\xD8photo!!");
  EXPECT_TRUE(dynamic_cast<TBlobField*>(photo)->Modified());
  EXPECT_TRUE(ds.Modified());
  ds.Post();
  EXPECT_EQ(photo->AsString(), "\xFF\xD8photo!!");

  // Opened for writing and never written: the value is cleared.
  ds.Edit();
  { auto stream = ds.CreateBlobStream(photo, bmWrite); }
  EXPECT_TRUE(photo->IsNull());
  ds.Cancel();
  EXPECT_EQ(photo->AsString(), "\xFF\xD8photo!!");
}

TEST_F(FieldDataTest, BlobStreamsOnEmptyValuesAndEmptyTables) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.Next();
  // Adams has no photo, so a read stream on it is empty.
  EXPECT_EQ(ds.CreateBlobStream(ds.FieldByName("Photo"), bmRead)->Size(), 0);

  // A pointer with a zero length counts as no value.
  TKerbaRecord* record = ds.Store()->RecordAt(1);
  uint8_t* slot = record->Data + ds.Store()->FieldAt(7)->Offset;
  SetSlotPointer(slot, AllocateBlock(4));
  // First followed by Next reloads record 1 into the buffer, so the pointer written straight into
  // the store is the one that gets read.
  ds.First();
  ds.Next();
  EXPECT_TRUE(ds.FieldByName("Photo")->IsNull());
  EXPECT_EQ(ds.CreateBlobStream(ds.FieldByName("Photo"), bmRead)->Size(), 0);

  TTestDataset empty(PeopleImage({}));
  empty.Open();
  // On an empty table every mode returns an empty stream, including the write modes that a table
  // with records refuses outside an edit.
  for (TBlobStreamMode mode : {bmRead, bmWrite, bmReadWrite}) {
    auto stream = empty.CreateBlobStream(empty.FieldByName("Photo"), mode);
    EXPECT_EQ(stream->Size(), 0);
  }
}

TEST_F(FieldDataTest, BlobStreamsForWritingNeedAnEditableField) {
  TTestDataset ds(FourPeople());
  ds.Open();
  TField* photo = ds.FieldByName("Photo");
  // Both write modes are refused in browse. The read-only flag is checked only once the dataset is
  // in edit.
  EXPECT_EQ(ErrorOf([&] { ds.CreateBlobStream(photo, bmWrite); }), "Table is not in edit or insert mode");
  EXPECT_EQ(ErrorOf([&] { ds.CreateBlobStream(photo, bmReadWrite); }), "Table is not in edit or insert mode");
  photo->SetReadOnly(true);
  ds.Edit();
  EXPECT_EQ(ErrorOf([&] { ds.CreateBlobStream(photo, bmWrite); }), "Field 'Photo' is read only!");
  ds.Cancel();
  EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(FieldDataTest, ABlobStreamThatOutlivesItsDatasetWritesNothing) {
  // The stream is declared outside the block, so it outlives the dataset and is destroyed after
  // it.
  std::unique_ptr<TStream> stream;
  {
    TTestDataset ds(FourPeople());
    ds.Open();
    ds.Edit();
    stream = ds.CreateBlobStream(ds.FieldByName("Photo"), bmWrite);
    stream->Write("x", 1);
    // Closing drops the edit; the stream has nothing left to write into.
    ds.Close();
    // Close drops the edit first, so destroying the stream afterwards must neither throw nor
    // write.
    EXPECT_NO_THROW(stream.reset());
    ds.Open();
    ds.Edit();
    stream = ds.CreateBlobStream(ds.FieldByName("Photo"), bmWrite);
    stream->Write("x", 1);
  }
  // The second stream is destroyed only after its dataset has been destroyed.
  EXPECT_NO_THROW(stream.reset());
}

TEST_F(FieldDataTest, ABlobStreamWritesOnlyIntoTheEditItWasOpenedIn) {
  TTestDataset ds(FourPeople());
  ds.Open();
  TField* notes = ds.FieldByName("Notes");
  ds.Edit();
  auto stream = ds.CreateBlobStream(notes, bmWrite);
  stream->Write("late", 4);
  ds.Post();
  ds.Next();
  // The write is dropped: adams still has no notes, the dataset is not modified, and an empty Edit
  // and Post leave only Smith with a note.
  stream.reset();  // the record it was opened for is posted and left
  EXPECT_TRUE(notes->IsNull());
  EXPECT_FALSE(ds.Modified());
  ds.Edit();
  ds.Post();
  EXPECT_EQ(ds.Column("Notes"), "note one,,,");

  // Posted but not left, or a new edit of the same record: nothing either.
  ds.First();
  ds.Edit();
  stream = ds.CreateBlobStream(notes, bmWrite);
  stream->Write("late", 4);
  ds.Post();
  // A new edit of the same record does not count as the edit the stream was opened in, so "note
  // one" stays.
  ds.Edit();
  stream.reset();
  EXPECT_EQ(notes->AsString(), "note one");
  ds.Cancel();
}

TEST_F(FieldDataTest, RecalculationAfterAFieldChangeRunsInTheCalcFieldsState) {
  TTestDataset ds(FourPeople());
  for (const char* name : {"Name", "Qty"}) {
    std::unique_ptr<TField> field = CreateFieldOfType(std::string(name) == "Name" ? ftString : ftInteger);
    field->SetFieldName(name);
    if (std::string(name) == "Name") field->SetSize(40);
    ds.Fields().Add(std::move(field));
  }
  auto twice = std::make_unique<TIntegerField>();
  twice->SetFieldName("Twice");
  twice->SetFieldKind(fkCalculated);
  ds.Fields().Add(std::move(twice));
  std::vector<TDataSetState> states;
  std::string calcError;
  // depth caps nesting at two levels, so a re-entered handler cannot recurse without end. Only one
  // entry is expected in states, which shows the handler is not run again.
  int depth = 0;
  ds.OnCalcFields = [&](TDataSet& d) {
    states.push_back(d.State());
    if (++depth < 3) {
      d.FieldByName("Twice")->SetAsInteger(d.FieldByName("Qty")->AsInteger() * 2);
      // A handler that writes a data field is refused, not run again.
      calcError = ErrorOf([&] { d.FieldByName("Name")->SetAsString("x"); });
    }
    --depth;
  };
  ds.Open();
  ds.Edit();
  // The calculations run by Open and Edit are dropped here, so that only the one caused by the Qty
  // change is counted.
  states.clear();
  ds.FieldByName("Qty")->SetAsInteger(7);
  // 7 × 2 = 14. The handler ran once in dsCalcFields, its write to Name was refused, and the
  // dataset stays in dsEdit.
  EXPECT_EQ(ds.FieldByName("Twice")->AsInteger(), 14);
  EXPECT_EQ(states, (std::vector<TDataSetState>{dsCalcFields}));
  EXPECT_EQ(calcError, "Cannot edit CalcFields");
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Smith");
  EXPECT_EQ(ds.State(), dsEdit);
  ds.Cancel();
}

}  // namespace
}  // namespace kerba::test
