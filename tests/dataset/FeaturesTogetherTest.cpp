// Filters, searches, ranges, index order and master-detail used together, as an
// application does: each case is one path between features that once left the
// dataset showing one thing and doing another.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "dataset/DatasetFixture.h"
#include "framework/DB.h"
#include "framework/DataSource.h"
#include "platform/DateTime.h"
#include "storage/KerbaCursor.h"

namespace kerba::test {
namespace {

using ::testing::HasSubstr;

// Letters b, d, f, h (stored in that order) with a SmallInt, an Integer, a
// date, a stamp with milliseconds and a memo.
std::vector<uint8_t> Letters() {
  return BuildImage(
      {"XXX.Key 9", "XXX.Small l", "XXX.Qty i", "XXX.Day d", "XXX.When t", "XXX.Notes m", "XXX.Name s40"},
      {{"b", "1", "1", "01.01.1950", "01.02.2020 10:20:30.000", "note one", ""},
       {"d", "2", "2", "01.01.2090", "01.02.2020 10:20:30.250", "other", ""},
       {"f", "3", "3", "02.01.2000", "", "", ""},
       {"h", "4", "4", "", "", "", "Hal"}});
}

std::string Key(TDataSet& ds) { return ds.FieldByName("Key")->AsString(); }

TVariant DateOf(int year, int month, int day, int ms = 0) {
  TTimeStamp stamp;
  stamp.Time = ms;
  EXPECT_TRUE(TryEncodeDate(year, month, day, stamp.Date));
  return TVariant::Date(TimeStampToDateTime(stamp));
}

// Every key of the view is found by an exact Locate (binary when the view
// says it is sorted).
void ExpectEveryKeyFound(TTestDataset& ds) {
  const std::string column = ds.Column("Key");
  for (size_t at = 0; at < column.size(); at += 2) {
    const std::string key(1, column[at]);
    EXPECT_TRUE(ds.Locate("Key", key.c_str(), {})) << key << " in " << column;
    EXPECT_EQ(ds.Lookup("Key", key.c_str(), "Key").AsString(), key) << column;
  }
}

struct TCase {
  const char* name;
  std::function<void(TTestDataset& ds)> run;
};

class FeaturesTogetherTest : public DatasetTest {};

TEST_F(FeaturesTogetherTest, EachPathLeavesTheDatasetConsistent) {
  const TCase cases[] = {
      {"a filter that fails while the view is rebuilt leaves the view and the record as they were",
       [](TTestDataset& ds) {
         ds.SetRecNo(3);
         ds.SetFilter("Small = Qty");
         EXPECT_THAT(ErrorOf([&] { ds.SetFiltered(true); }), HasSubstr("Types of compared fields are not equal"));
         EXPECT_FALSE(ds.Filtered());
         EXPECT_EQ(ds.RecordCount(), 4);
         EXPECT_FALSE(ds.IsEmpty());
         EXPECT_EQ(ds.RecNo(), 3);
         EXPECT_EQ(Key(ds), "f");
         // The same with the filter switched on first: the text stays the old one.
         ds.SetFilter("");
         ds.SetFiltered(true);
         EXPECT_THAT(ErrorOf([&] { ds.SetFilter("Small = Qty"); }), HasSubstr("Types of compared fields"));
         EXPECT_EQ(ds.Filter(), "");
         EXPECT_EQ(ds.RecordCount(), 4);
         // A handler that raises on f part way through the view.
         ds.SetFiltered(false);
         ds.Last();
         ds.OnFilterRecord = [](TDataSet& d, bool&) {
           if (d.FieldByName("Key")->AsString() == "f") throw EDatabaseError("no f");
         };
         EXPECT_EQ(ErrorOf([&] { ds.SetFiltered(true); }), "no f");
         ds.OnFilterRecord = nullptr;
         EXPECT_EQ(ds.RecordCount(), 4);
         EXPECT_EQ(Key(ds), "h");
         ds.Delete();  // deletes the record it shows
         EXPECT_EQ(ds.Column("Key"), "b,d,f");
       }},
      {"a record appended out of order is found",
       [](TTestDataset& ds) {
         ds.SetIndexFieldNames("Key");
         ds.Append();
         ds.FieldByName("Key")->SetAsString("a");
         ds.Post();
         EXPECT_EQ(ds.Column("Key"), "b,d,f,h,a");
         ExpectEveryKeyFound(ds);
         // In order at the end, the view stays sorted.
         ds.SetIndexFieldNames("");
         ds.SetIndexFieldNames("Key");
         ds.Append();
         ds.FieldByName("Key")->SetAsString("k");
         ds.Post();
         EXPECT_TRUE(ds.ViewSorted());
         ExpectEveryKeyFound(ds);
       }},
      {"a second key edit after a rebuild leaves no unsorted view marked sorted",
       [](TTestDataset& ds) {
         ds.SetIndexFieldNames("Key");
         ASSERT_TRUE(ds.Locate("Key", "h", {}));
         ds.Edit();
         ds.FieldByName("Key")->SetAsString("c");
         ds.Post();
         ds.SetSortOptions(0);  // a rebuild
         EXPECT_EQ(ds.Column("Key"), "b,c,d,f");
         ASSERT_TRUE(ds.Locate("Key", "c", {}));
         ds.Edit();
         ds.FieldByName("Key")->SetAsString("h");
         ds.Post();
         EXPECT_EQ(ds.Column("Key"), "b,h,d,f");
         ExpectEveryKeyFound(ds);
       }},
      {"date keys read back under a two-digit-year short date format",
       [](TTestDataset& ds) {
         FormatSettings().ShortDateFormat = "dd/mm/yy";
         FormatSettings().DateSeparator = '/';
         EXPECT_TRUE(ds.Locate("Day", DateOf(1950, 1, 1), {}));
         EXPECT_EQ(Key(ds), "b");
         EXPECT_TRUE(ds.Locate("Day", DateOf(2090, 1, 1), {}));
         EXPECT_EQ(Key(ds), "d");
         EXPECT_TRUE(ds.Locate("When", DateOf(2020, 2, 1, 37230250), {}));
         EXPECT_EQ(Key(ds), "d");
       }},
      {"a range posts a pending edit or insert first",
       [](TTestDataset& ds) {
         ds.SetRangeFieldNames("Key");
         ASSERT_TRUE(ds.Locate("Key", "d", {}));
         ds.Edit();
         ds.FieldByName("Qty")->SetAsInteger(22);
         ds.SetRange("a", "z");
         EXPECT_EQ(ds.State(), dsBrowse);
         EXPECT_EQ(ds.Column("Qty"), "1,22,3,4");
         ds.Append();
         ds.FieldByName("Key")->SetAsString("k");
         ds.CancelRange();
         EXPECT_EQ(ds.Column("Key"), "b,d,f,h,k");
         EXPECT_EQ(ds.ChangeCount(), 2);
       }},
      {"a refresh returns to the record whose stamp differs only in milliseconds",
       [](TTestDataset& ds) {
         ds.UniqueFieldNames = "When";
         ds.SetRecNo(2);
         ds.Refresh();
         EXPECT_EQ(Key(ds), "d");
       }},
      {"changing the filter options of a filtered dataset rebuilds the view",
       [](TTestDataset& ds) {
         ds.SetFilter("Key = 'D'");
         ds.SetFiltered(true);
         EXPECT_EQ(ds.RecordCount(), 0);
         ds.SetFilterOptions(TFilterOptions{foCaseInsensitive});
         EXPECT_EQ(ds.Column("Key"), "d");
       }},
      {"the field list of an open dataset cannot be cleared",
       [](TTestDataset& ds) {
         EXPECT_EQ(ErrorOf([&] { ds.Fields().Clear(); }), "Cannot perform this operation on an open dataset");
         EXPECT_EQ(ds.Fields().Count(), 7);
         ds.Refresh();
         EXPECT_EQ(Key(ds), "b");
       }},
      {"a text of length 0 is a value that an empty key finds, as it finds a blank one",
       [](TTestDataset& ds) {
         // As the reader keeps a String stored with length 0: a text, not a missing value.
         const TKerbaField* name = ds.Store()->FindField("Name");
         uint8_t* slot = ds.Store()->RecordAt(2)->Data + name->Offset;
         FreeBlock(slot);
         SetSlotPointer(slot, AllocateBlock(1));
         // Blank b and d first in view order, then without them: length 0 alone.
         for (const char* filter : {"", "Key > 'd'"}) {
           ds.SetFilter(filter);
           ds.SetFiltered(true);
           for (const TLocateOptions options : {TLocateOptions{}, TLocateOptions{loCaseInsensitive}}) {
             ds.Last();
             EXPECT_TRUE(ds.Locate("Name", "", options));
             EXPECT_EQ(Key(ds), *filter == '\0' ? "b" : "f");
           }
         }
         // A null key element searches for the missing value.
         EXPECT_FALSE(ds.Locate("Name", VarArrayOf({TVariant::Null()}), {}));
         ds.SetFiltered(false);
         EXPECT_TRUE(ds.Locate("Name", VarArrayOf({TVariant::Null()}), {}));
         EXPECT_EQ(Key(ds), "b");
       }},
      {"an empty view has one record number, whatever emptied it",
       [](TTestDataset& ds) {
         ds.SetRecNo(3);
         ds.SetFilter("Key = 'x'");
         ds.SetFiltered(true);
         EXPECT_EQ(ds.RecNo(), -1);
         ds.Append();
         ds.Cancel();
         EXPECT_EQ(ds.RecNo(), -1);
         ds.SetFiltered(false);
         ds.SetRangeFieldNames("Key");
         ds.SetRange("x", "y");
         EXPECT_EQ(ds.RecNo(), -1);
         TTestDataset empty(Letters());
         empty.Open();
         while (!empty.IsEmpty()) empty.Delete();
         EXPECT_EQ(empty.RecNo(), -1);
         TTestDataset none(BuildImage({"XXX.Key 9"}));
         none.Open();
         EXPECT_EQ(none.RecNo(), -1);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormatSettings() = TFormatSettings::Default();
    TTestDataset ds(Letters());
    ds.Open();
    c.run(ds);
  }
}

// A detail following a master by a stamp with milliseconds, a detail whose
// link names a field the master lacks, and a detail editing when the master closes.
TEST_F(FeaturesTogetherTest, MasterDetailPaths) {
  TTestDataset master(Letters());
  TDataSource source(&master);
  TTestDataset byStamp(Letters());
  byStamp.SetRangeFieldNames("When");
  byStamp.SetMasterSource(&source);
  byStamp.SetMasterFields("When");
  TTestDataset broken(Letters());
  broken.SetRangeFieldNames("Key");
  broken.SetMasterSource(&source);
  broken.SetMasterFields("Nope");
  TTestDataset byKey(Letters());
  byKey.SetRangeFieldNames("Key");
  byKey.SetMasterSource(&source);
  byKey.SetMasterFields("Key");
  byStamp.Open();
  broken.Open();
  byKey.Open();
  int opened = 0;
  master.AfterOpen = [&opened](TDataSet&) { ++opened; };

  broken.SetName("Broken");
  EXPECT_EQ(ErrorOf([&] { master.Open(); }), "");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(messages_, std::vector<std::string>{"Broken: Field 'Nope' not found"});
  EXPECT_EQ(broken.RecordCount(), 0);
  EXPECT_EQ(byKey.Column("Key"), "b");
  master.SetRecNo(2);
  EXPECT_EQ(byKey.Column("Key"), "d");
  EXPECT_EQ(byStamp.Column("Key"), "d");
  // The bad link is reported on the detail that has it.
  EXPECT_EQ(ErrorOf([&] { broken.SetMasterFields("Nope;Key"); }), "Broken: Field 'Nope' not found");
  EXPECT_EQ(broken.RecordCount(), 0);

  // A detail that is editing when its master closes keeps its edit.
  byKey.Edit();
  byKey.FieldByName("Qty")->SetAsInteger(42);
  master.Close();
  EXPECT_EQ(byKey.State(), dsBrowse);
  EXPECT_TRUE(byKey.Locate("Key", "d", {}));
  EXPECT_EQ(byKey.FieldByName("Qty")->AsInteger(), 42);
}

}  // namespace
}  // namespace kerba::test
