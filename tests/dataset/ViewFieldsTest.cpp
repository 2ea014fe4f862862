// Reading a field of any view row without moving the current record.
#include "dataset/DatasetFixture.h"
#include "framework/DB.h"

namespace kerba::test {
namespace {

using ViewFieldsTest = DatasetTest;

// Every row and field read through the view equals what the current record
// shows after moving there, in a sorted and filtered view.
TEST_F(ViewFieldsTest, EveryRowReadsAsTheRecordItNamesWithoutMoving) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.SetIndexFieldNames("Qty");
  ds.SetFilterText("Qty > 5");
  ds.SetFiltered(true);
  ds.SetRecNo(2);
  const TBookmark before = ds.GetBookmark();
  int scrolls = 0;
  ds.AfterScroll = [&](TDataSet&) { ++scrolls; };

  std::vector<std::vector<std::string>> texts;
  std::vector<std::vector<TVariant>> values;
  for (int row = 0; row < ds.ViewCount(); ++row) {
    texts.emplace_back();
    values.emplace_back();
    for (TField* field : ds.Fields()) {
      texts.back().push_back(ds.ViewFieldText(row, field));
      values.back().push_back(ds.ViewFieldValue(row, field));
    }
  }
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_EQ(ds.CompareBookmarks(ds.GetBookmark(), before), 0);
  EXPECT_EQ(ds.State(), dsBrowse);

  ASSERT_EQ(ds.ViewCount(), 3);
  EXPECT_EQ(texts[0][1], "Smith");
  EXPECT_EQ(texts[1][1], "Clark");
  EXPECT_EQ(texts[2][4], "03.04.1970");
  EXPECT_EQ(values[0][8].AsString(), "note one");
  ds.First();
  for (int row = 0; row < ds.ViewCount(); ++row, ds.Next()) {
    int column = 0;
    for (TField* field : ds.Fields()) {
      EXPECT_EQ(texts[row][column], field->DisplayText()) << row << " " << field->FieldName();
      EXPECT_TRUE(values[row][column] == field->Value() || (values[row][column].IsNull() && field->IsNull()))
          << row << " " << field->FieldName();
      ++column;
    }
  }
}

// The edited record shows its pending values; the others their stored ones;
// the edit goes on unharmed (still modified, posts what was typed).
TEST_F(ViewFieldsTest, ThePendingEditShowsOnlyInItsOwnRow) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.SetRecNo(3);
  ds.Edit();
  ds.FieldByName("Name")->SetAsString("Browning");
  TField* name = ds.FieldByName("Name");
  EXPECT_EQ(ds.ViewFieldText(2, name), "Browning");
  EXPECT_EQ(ds.ViewFieldText(0, name), "Smith");
  EXPECT_EQ(ds.ViewFieldValue(3, name).AsString(), "Clark");
  EXPECT_EQ(ds.State(), dsEdit);
  EXPECT_TRUE(ds.Modified());
  EXPECT_EQ(name->AsString(), "Browning");
  ds.Post();
  EXPECT_EQ(ds.ViewFieldText(2, name), "Browning");

  // A new record is not in the view before it is posted; the rows read as stored.
  ds.Append();
  name->SetAsString("Zed");
  EXPECT_EQ(ds.ViewCount(), 4);
  EXPECT_EQ(ds.ViewFieldText(3, name), "Clark");
  EXPECT_EQ(name->AsString(), "Zed");
  ds.Post();
  EXPECT_EQ(ds.ViewFieldText(4, name), "Zed");
}

TEST_F(ViewFieldsTest, BlobFieldsReadTheirContentAndCalculatedFieldsReadNull) {
  TTestDataset ds(FourPeople());
  auto total = std::make_unique<TFloatField>();
  total->SetFieldName("Total");
  total->SetFieldKind(fkCalculated);
  TField* totalField = total.get();
  ds.Fields().Add(std::move(total));
  for (const char* name : {"ID", "Notes"}) {
    std::unique_ptr<TField> field = CreateFieldOfType(std::string(name) == "ID" ? ftAutoInc : ftMemo);
    field->SetFieldName(name);
    ds.Fields().Add(std::move(field));
  }
  ds.OnCalcFields = [&](TDataSet& d) { d.FieldByName("Total")->SetAsFloat(1.5); };
  ds.Open();
  ds.Last();
  TField* notes = ds.FieldByName("Notes");
  EXPECT_EQ(ds.ViewFieldValue(0, notes).AsString(), "note one");
  EXPECT_EQ(ds.ViewFieldValue(1, notes).AsString(), "");
  EXPECT_TRUE(ds.ViewFieldValue(0, totalField).IsNull());
  EXPECT_EQ(ds.ViewFieldText(0, totalField), "");
  EXPECT_DOUBLE_EQ(totalField->AsFloat(), 1.5);  // the current record's is untouched
  EXPECT_EQ(ds.ViewFieldValue(2, ds.FieldByName("ID")).AsInteger(), 3);
}

TEST_F(ViewFieldsTest, RefusesOutsideTheViewAndWhenClosed) {
  TTestDataset ds(FourPeople());
  TTestDataset other(FourPeople());
  other.Open();
  EXPECT_NE(ErrorOf([&] { ds.ViewFieldText(0, other.FieldByName("Name")); }), "");
  ds.Open();
  TField* name = ds.FieldByName("Name");
  for (int row : {-1, 4, 100})
    EXPECT_EQ(ErrorOf([&] { ds.ViewFieldText(row, name); }), "Record not found") << row;
  EXPECT_EQ(ErrorOf([&] { ds.ViewFieldValue(0, other.FieldByName("Name")); }), "Field 'Name' not found");
  EXPECT_EQ(ErrorOf([&] { ds.ViewFieldValue(0, nullptr); }), "Field '' not found");
  EXPECT_EQ(ds.State(), dsBrowse);
  // After a failed read the fields read the current record again.
  EXPECT_EQ(name->AsString(), "Smith");
  ds.SetFilterText("Name = 'nobody'");
  ds.SetFiltered(true);
  EXPECT_EQ(ErrorOf([&] { ds.ViewFieldText(0, name); }), "Record not found");
  ds.Close();
  EXPECT_EQ(ErrorOf([&] { ds.ViewFieldText(0, name); }), "Cannot perform this operation on a closed dataset");
}

// A read from inside the filter event of a find, over another record, gives
// the event its record back.
TEST_F(ViewFieldsTest, AReadInsideAFindRestoresTheRecordUnderTest) {
  TTestDataset ds(FourPeople());
  ds.Open();
  TField* name = ds.FieldByName("Name");
  std::vector<std::string> seen;
  ds.OnFilterRecord = [&](TDataSet& d, bool& accept) {
    const std::string first = static_cast<TTestDataset&>(d).ViewFieldText(0, name);
    seen.push_back(first + "/" + name->AsString());
    accept = name->AsString() == "Brown";
  };
  EXPECT_TRUE(ds.FindFirst());
  EXPECT_EQ(name->AsString(), "Brown");
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[1], "Smith/adams");
  EXPECT_EQ(seen[2], "Smith/Brown");
}

}  // namespace
}  // namespace kerba::test
