// Opening, closing, loading, saving, clones and the dataset's own properties.
#include <cstdio>
#include <filesystem>

#include "dataset/DatasetFixture.h"
#include "dataset/KerbaDatasetConst.h"
#include "framework/DB.h"
#include "platform/Files.h"

namespace kerba::test {
namespace {

using LifecycleTest = DatasetTest;

// FourPeople holds four rows and nine fields. The loop checks the type and size each store field
// gets.
TEST_F(LifecycleTest, OpeningBuildsFieldsFromTheStore) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ASSERT_TRUE(ds.Active());
  EXPECT_EQ(ds.RecordCount(), 4);
  EXPECT_EQ(ds.FieldDefs().Count(), 9);

  struct Expected {
    const char* name;
    TFieldType type;
    int size;
  };
  const Expected expected[] = {{"ID", ftAutoInc, 0},   {"Name", ftString, 40}, {"Code", ftString, 9},
                               {"Qty", ftInteger, 0},  {"Born", ftDate, 0},    {"Price", ftFloat, 0},
                               {"Flag", ftBoolean, 0}, {"Photo", ftBlob, 0},   {"Notes", ftMemo, 0}};
  for (const auto& e : expected) {
    TField* field = ds.FieldByName(e.name);
    EXPECT_EQ(field->DataType(), e.type) << e.name;
    EXPECT_EQ(field->Size(), e.size) << e.name;
  }
  // A float field without its own format shows at most six decimals.
  EXPECT_EQ(ds.FieldByName("Price")->DisplayFormat(), "0.######");
  // The dataset's record size is taken from the store.
  EXPECT_EQ(ds.RecordSize(), ds.Store()->RecordSize());
  EXPECT_EQ(ds.Version(), "KerbaDB Engine v5.10");
  // SetVersion is ignored and the version text stays the engine's.
  ds.SetVersion("something else");
  EXPECT_EQ(ds.Version(), "KerbaDB Engine v5.10");
}

// The fields are added by hand before Open, so the dataset uses them instead of building its own.
TEST_F(LifecycleTest, FloatFieldsKeepTheirFormatAndCurrencyGetsNone) {
  TTestDataset ds(BuildImage({"A f", "B c"}));
  auto a = std::make_unique<TFloatField>();
  a->SetFieldName("A");
  a->SetDisplayFormat("0.00");
  auto b = std::make_unique<TCurrencyField>();
  b->SetFieldName("B");
  ds.Fields().Add(std::move(a));
  ds.Fields().Add(std::move(b));
  ds.Open();
  EXPECT_EQ(ds.FieldByName("A")->DisplayFormat(), "0.00");
  EXPECT_EQ(ds.FieldByName("B")->DisplayFormat(), "");
}

// An empty table reports both Bof and Eof.
TEST_F(LifecycleTest, AnEmptyTableHasNoRecords) {
  TTestDataset ds(PeopleImage({}));
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_TRUE(ds.Eof());
  EXPECT_TRUE(ds.Bof());
  EXPECT_TRUE(ds.IsEmpty());
  EXPECT_TRUE(ds.FieldByName("Name")->IsNull());
  // Every fetch answers end of file, whatever the mode.
  TRecordBuffer buffer = ds.CalcBuffer();
  // The last argument says whether to check for errors. Even with it set, an empty table answers
  // grEOF rather than raising.
  for (TGetMode mode : {gmCurrent, gmNext, gmPrior}) EXPECT_EQ(ds.GetRecord(buffer, mode, true), grEOF);
}

// A current fetch with no current record returns grError when unchecked and raises when checked.
TEST_F(LifecycleTest, ACurrentFetchOffTheViewIsAnError) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.InternalFirst();  // the cursor now stands before the first record
  TRecordBuffer buffer = ds.CalcBuffer();
  EXPECT_EQ(ds.GetRecord(buffer, gmCurrent, false), grError);
  EXPECT_EQ(ErrorOf([&] { ds.GetRecord(buffer, gmCurrent, true); }), "Number of records is equal to 0");
}

// Writing 'X' into byte 4 of the header makes the image unreadable. The failed Open frees the
// store, so CheckOpen reports the dataset closed.
TEST_F(LifecycleTest, AnUnreadableImageLeavesTheDatasetClosedWithoutAStore) {
  std::vector<uint8_t> bad = FourPeople();
  bad[4] = 'X';
  TTestDataset ds(bad);
  EXPECT_EQ(ErrorOf([&] { ds.Open(); }), "Error opening table: Buffer structure corruption!");
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(ds.Store(), nullptr);
  EXPECT_EQ(ErrorOf([&] { ds.CheckOpen(); }), "Cannot do this operation on closed dataset");

  // After a failed load, a good image opens normally.
  ds.Image = FourPeople();
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 4);
}

// Without PartialOpen, a cut-short image fails to open, and no message is sent or kept.
TEST_F(LifecycleTest, ADamagedImageOpensPartlyWithAMessage) {
  std::vector<uint8_t> image = FourPeople();
  image.resize(image.size() - 3);  // the last record is cut short
  {
    TTestDataset ds(image);
    EXPECT_EQ(ErrorOf([&] { ds.Open(); }), "Error opening table: Unexpected end of buffer");
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(ds.LoadMessage(), "");
  }
  TTestDataset ds(image);
  // With PartialOpen the three whole records are kept. The reason is sent once to the message sink
  // and kept in LoadMessage.
  ds.PartialOpen = true;
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 3);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Unexpected end of buffer");
  EXPECT_EQ(ds.LoadMessage(), "Unexpected end of buffer");

  // The next load starts without the old reason, whole or as a clone.
  ds.Close();
  ds.Image = FourPeople();
  ds.Open();
  EXPECT_EQ(ds.LoadMessage(), "");
  ds.Close();
  TTestDataset source(image);
  source.PartialOpen = true;
  source.Open();
  ds.Image = image;
  ds.Open();
  EXPECT_EQ(ds.LoadMessage(), "Unexpected end of buffer");
  ds.Close();
  // Opening as a clone sets no load message of its own; the source keeps its message.
  ds.CloneSource = &source;
  ds.Open();
  EXPECT_EQ(ds.LoadMessage(), "");
  EXPECT_EQ(source.LoadMessage(), "Unexpected end of buffer");
  ds.Close();
}

// When the cut falls in the field descriptions, even PartialOpen fails. The reason then goes only
// into the error and LoadMessage, not to the message sink.
TEST_F(LifecycleTest, APartialOpenThatKeptNoFieldSaysWhyReadingStopped) {
  std::vector<uint8_t> image = FourPeople();
  image.resize(20);  // cut inside the first field description
  TTestDataset ds(image);
  ds.PartialOpen = true;
  EXPECT_EQ(ErrorOf([&] { ds.Open(); }), "Error opening table: Buffer structure corruption!");
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(ds.Store(), nullptr);
  // The reason is kept for the caller, and told once: in the error.
  EXPECT_EQ(ds.LoadMessage(), "Buffer structure corruption!");
  EXPECT_TRUE(messages_.empty());
}

// An index naming a BLOB or memo field, or a range naming an unknown field, makes Open fail. The
// dataset stays closed and no index key buffer is made.
TEST_F(LifecycleTest, AKeyListThatCannotBeMadeLeavesTheDatasetClosed) {
  for (const char* names : {"Photo", "Name;Notes"}) {
    TTestDataset ds(FourPeople());
    ds.SetIndexFieldNames(names);
    EXPECT_EQ(ErrorOf([&] { ds.Open(); }), "There are calc or BLOB fields in list of key fields") << names;
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.KeyBuffer(kbIndex), nullptr);
  }
  TTestDataset ds(FourPeople());
  ds.SetRangeFieldNames("Nothing");
  EXPECT_EQ(ErrorOf([&] { ds.Open(); }), "Field 'Nothing' not found");
  EXPECT_FALSE(ds.Active());
}

// Close keeps the store and its change log, so CheckOpen still passes. The next Open loads the
// image again, which drops the posted change and raises LoadCount to 2.
TEST_F(LifecycleTest, TheStoreAndItsChangesSurviveClosing) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.Edit();
  ds.FieldByName("Name")->SetAsString("Changed");
  ds.Post();
  ds.Close();
  EXPECT_EQ(ds.ChangeCount(), 1);
  EXPECT_NO_THROW(ds.CheckOpen());  // the store is still there
  EXPECT_EQ(ds.Store()->RecordAt(0)->State, rsModified);
  // Opening again reads the table afresh.
  ds.Open();
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Smith");
  EXPECT_EQ(ds.LoadCount, 2);
}

// With 200 rows, the progress callback is called during loading and ends at 100. Each record is
// given to OnDestroyRecordData when the dataset is freed; none has its own data here.
TEST_F(LifecycleTest, ProgressAndDiscardedRecordsReachTheEvents) {
  std::vector<TRow> rows(200, TRow{"", "x"});
  std::vector<int> percents;
  int destroyed = 0;
  {
    TTestDataset ds(PeopleImage(rows));
    ds.OnCallback = [&](TKerbaDataset&, int percent) { percents.push_back(percent); };
    ds.OnDestroyRecordData = [&](TKerbaDataset&, void*& data) {
      EXPECT_EQ(data, nullptr);
      ++destroyed;
    };
    ds.Open();
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
  }
  // Freeing the store drops every record for good.
  EXPECT_EQ(destroyed, 200);
}

// With savSortOnIndex the file is written in Name order, including the appended Clark. A new
// dataset reading the file therefore sees Brown,Clark,Smith,adams, with their Qty values
// alongside.
TEST_F(LifecycleTest, SaveToFileWritesWhatANewDatasetReads) {
  const std::string path = (std::filesystem::temp_directory_path() / "kerba_dataset_save.d").string();
  {
    TTestDataset ds(BuildImage({"Name s40", "Qty i"}, {{"Smith", "1"}, {"adams", "2"}, {"Brown", "3"}}));
    ds.Open();
    ds.Append();
    ds.FieldByName("Name")->SetAsString("Clark");
    ds.FieldByName("Qty")->SetAsInteger(4);
    ds.Post();
    ds.SetIndexFieldNames("Name");
    ds.SaveOptions = savSortOnIndex;
    ds.SaveToFile(path);
  }
  TTestDataset reread(ReadWholeFile(path));
  reread.Open();
  EXPECT_EQ(reread.Column("Name"), "Brown,Clark,Smith,adams");
  EXPECT_EQ(reread.Column("Qty"), "3,4,1,2");
  std::filesystem::remove(path);

  // A dataset that never opened has no store, so saving writes no file.
  TTestDataset never;
  EXPECT_NO_THROW(never.SaveToFile(path));  // no store: nothing to write
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The clone registers with its source and reads the same store, in store order.
TEST_F(LifecycleTest, ClonesShareTheStoreAndHoldTheSourceOpen) {
  TTestDataset source(FourPeople());
  source.Open();
  TTestDataset clone;
  clone.CloneSource = &source;
  clone.Open();
  ASSERT_EQ(source.CloneCount(), 1);
  EXPECT_EQ(source.Clone(0), &clone);
  EXPECT_EQ(clone.Store(), source.Store());
  EXPECT_EQ(clone.Column("Name"), "Smith,adams,Brown,Clark");

  // Close and Refresh on the source fail while a clone is open, and the source stays active on its
  // current record.
  EXPECT_EQ(ErrorOf([&] { source.Close(); }), "Cloned tables are not closed before source dataset is closed!");
  EXPECT_TRUE(source.Active());
  EXPECT_EQ(source.FieldByName("Name")->AsString(), "Smith");
  // A reload would pull the records from under the clone.
  EXPECT_EQ(ErrorOf([&] { source.Refresh(); }), "Cloned tables are not closed before source dataset is closed!");

  // Closing the clone removes it from the source and drops its hold on the store, after which the
  // source can close.
  clone.Close();
  EXPECT_EQ(source.CloneCount(), 0);
  EXPECT_EQ(clone.Store(), nullptr);
  source.Close();
  EXPECT_FALSE(source.Active());
}

// A clone needs its source's store, so with the source never opened, Open fails and nothing is
// registered.
TEST_F(LifecycleTest, ACloneOfADatasetWithoutAStoreDoesNotOpen) {
  TTestDataset source(FourPeople());
  TTestDataset clone;
  clone.CloneSource = &source;
  EXPECT_EQ(ErrorOf([&] { clone.Open(); }), "Cannot do this operation on closed dataset");
  EXPECT_FALSE(clone.Active());
  EXPECT_EQ(source.CloneCount(), 0);
}

// When the source is destroyed, each of its clones is closed and its CloneSource cleared.
TEST_F(LifecycleTest, DestroyingACloneSourceClosesItsClones) {
  TTestDataset clone;
  {
    TTestDataset source(FourPeople());
    source.Open();
    clone.CloneSource = &source;
    clone.Open();
    clone.Next();
  }
  EXPECT_FALSE(clone.Active());
  EXPECT_EQ(clone.Store(), nullptr);
  EXPECT_EQ(clone.CloneSource, nullptr);
}

// Turning on ReadOnly posts the pending edit, so the value 99 is kept, and then no more changes
// are allowed.
TEST_F(LifecycleTest, ReadOnlyPostsAPendingEditFirst) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.Edit();
  ds.FieldByName("Qty")->SetAsInteger(99);
  ds.SetReadOnly(true);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.FieldByName("Qty")->AsInteger(), 99);
  EXPECT_FALSE(ds.CanModify());
}

// Each field's Origin is set from the dataset's origin text when the dataset opens.
TEST_F(LifecycleTest, FieldOriginsFollowTheOriginText) {
  TTestDataset ds(FourPeople());
  ds.SetOriginText("people");
  ds.Open();
  EXPECT_EQ(ds.FieldByName("Qty")->Origin(), "people");
}

}  // namespace
}  // namespace kerba::test
