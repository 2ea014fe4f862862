// Navigation over the view, record numbers, bookmarks and the update status.
#include "dataset/DatasetFixture.h"
#include "framework/DB.h"

namespace kerba::test {
namespace {

using NavigationTest = DatasetTest;

TEST_F(NavigationTest, WalksTheViewBothWaysWithRecordNumbers) {
  TTestDataset ds(FourPeople());
  ds.Open();
  std::string forward;
  // Each pass appends RecNo and Name, so the string shows the order of the view. No index is set,
  // so this is the store's order, with "adams" kept second.
  for (ds.First(); !ds.Eof(); ds.Next())
    forward += std::to_string(ds.RecNo()) + ":" + ds.FieldByName("Name")->AsString() + " ";
  EXPECT_EQ(forward, "1:Smith 2:adams 3:Brown 4:Clark ");
  EXPECT_EQ(ds.RecNo(), 4);  // Next on the last record keeps it

  std::string backward;
  // Last followed by Prior until Bof reads the view backwards, so C4 comes first and S1 last.
  for (ds.Last(); !ds.Bof(); ds.Prior()) backward += ds.FieldByName("Code")->AsString() + " ";
  EXPECT_EQ(backward, "C4 B3 A2 S1 ");
}

TEST_F(NavigationTest, SettingTheRecordNumberClampsToTheView) {
  TTestDataset ds(FourPeople());
  ds.Open();
  struct Case {
    int set, expected;
  };
  for (const Case& c : {Case{3, 3}, Case{0, 1}, Case{-5, 1}, Case{100, 4}, Case{2, 2}}) {
    ds.SetRecNo(c.set);
    EXPECT_EQ(ds.RecNo(), c.expected) << c.set;
  }
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "adams");
}

TEST_F(NavigationTest, ANewRecordHasNoNumberAndIsNotCountedUntilPosted) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.Append();
  // An appended record is outside the view until it is posted. It has RecNo -1, RecordCount stays
  // 4, and the status is still usUnmodified.
  EXPECT_EQ(ds.RecNo(), -1);
  EXPECT_EQ(ds.RecordCount(), 4);
  EXPECT_EQ(ds.UpdateStatus(), usUnmodified);
  ds.Post();
  // Once posted, the record is numbered 5 at the end of the view and reports usInserted.
  EXPECT_EQ(ds.RecNo(), 5);
  EXPECT_EQ(ds.RecordCount(), 5);
  EXPECT_EQ(ds.UpdateStatus(), usInserted);

  ds.SetRecNo(2);
  ds.Insert();
  // An inserted record has no number either. Cancel returns to record 2, where Insert was called.
  EXPECT_EQ(ds.RecNo(), -1);
  ds.Cancel();
  EXPECT_EQ(ds.RecNo(), 2);
}

TEST_F(NavigationTest, BookmarksNameRecordsByIdentity) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.SetRecNo(3);
  const TBookmark brown = ds.GetBookmark();
  ds.First();
  const TBookmark smith = ds.GetBookmark();
  EXPECT_TRUE(ds.BookmarkValid(brown));

  // Sorting moves the records, the bookmark follows its record.
  ds.SetIndexFieldNames("Name");
  ds.GotoBookmark(brown);
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Brown");
  // The bookmark was taken at record 3. After sorting by Name, Brown is record 1, and the bookmark
  // still finds it.
  EXPECT_EQ(ds.RecNo(), 1);

  EXPECT_EQ(ds.CompareBookmarks(brown, brown), 0);
  EXPECT_EQ(ds.CompareBookmarks(TBookmark(), TBookmark()), 0);
  // An empty bookmark equals another empty one and compares below a real one.
  EXPECT_EQ(ds.CompareBookmarks(TBookmark(), brown), -1);
  EXPECT_EQ(ds.CompareBookmarks(brown, TBookmark()), 1);
  // Only the symmetry of the comparison is checked here, not which of the two records orders
  // first.
  EXPECT_EQ(ds.CompareBookmarks(brown, smith), -ds.CompareBookmarks(smith, brown));
  EXPECT_NE(ds.CompareBookmarks(brown, smith), 0);
  EXPECT_FALSE(ds.BookmarkValid(TBookmark()));
  // A bookmark built from arbitrary text is not valid.
  EXPECT_FALSE(ds.BookmarkValid(TBookmark("abc")));
}

TEST_F(NavigationTest, ABookmarkOfAHiddenRecordLeavesThePositionAlone) {
  TTestDataset ds(FourPeople());
  ds.Open();
  const TBookmark smith = ds.GetBookmark();
  ds.SetRangeFieldNames("Qty");
  // The Qty range keeps only Brown (30) and Clark (20), which hides Smith (10).
  ds.SetRange("20", "30");
  EXPECT_EQ(ds.Column("Name"), "Brown,Clark");
  EXPECT_FALSE(ds.BookmarkValid(smith));
  ds.Last();
  // Smith's bookmark points outside the range, so the position stays at Clark, where Last put it.
  ds.GotoBookmark(smith);
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Clark");
}

TEST_F(NavigationTest, UpdateStatusFollowsTheRecordState) {
  TTestDataset ds(FourPeople());
  ds.Open();
  EXPECT_EQ(ds.UpdateStatus(), usUnmodified);
  ds.Edit();
  ds.FieldByName("Qty")->SetAsInteger(1);
  ds.Post();
  EXPECT_EQ(ds.UpdateStatus(), usModified);
  ds.Close();
  // Once the dataset is closed, both UpdateStatus and RecNo raise the closed-dataset error.
  EXPECT_EQ(ErrorOf([&] { ds.UpdateStatus(); }), "Cannot perform this operation on a closed dataset");
  EXPECT_EQ(ErrorOf([&] { ds.RecNo(); }), "Cannot perform this operation on a closed dataset");
}

TEST_F(NavigationTest, RebuildingKeepsTheCurrentRecordUnlessAskedToReset) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.SetRecNo(4);  // Clark
  int scrolls = 0;
  ds.AfterScroll = [&](TDataSet&) { ++scrolls; };
  // Rebuilding without reset finds Clark again and fires AfterScroll once. With reset, it goes to
  // the first record.
  ds.RebuildView(false);
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Clark");
  EXPECT_EQ(scrolls, 1);
  ds.RebuildView(true);
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Smith");
}

TEST_F(NavigationTest, DeletedRecordsAreNeverInTheView) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.SetRecNo(2);
  ds.Delete();
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Brown");  // the next record
  ds.SetFiltered(true);
  ds.OnFilterRecord = [](TDataSet&, bool& accept) { accept = true; };
  // The handler accepts every record, yet the deleted "adams" stays out. The view counts 3 while
  // the store still holds 4.
  ds.RebuildView(false);
  EXPECT_EQ(ds.Column("Name"), "Smith,Brown,Clark");
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_EQ(ds.Store()->RecordCount(), 4);
}

TEST_F(NavigationTest, OnFilterRecordReadsTheRecordUnderTest) {
  TTestDataset ds(FourPeople());
  // The handler is set before Open but only takes effect once Filtered is turned on.
  ds.OnFilterRecord = [](TDataSet& d, bool& accept) { accept = d.FieldByName("Qty")->AsInteger() >= 20; };
  ds.Open();
  EXPECT_EQ(ds.Column("Name"), "Smith,adams,Brown,Clark");  // not filtered yet
  ds.Last();
  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecNo(), 1);  // moved to the first record of the new view
  EXPECT_EQ(ds.Column("Name"), "Brown,Clark");
  // The Filter text and the handler apply together.
  ds.SetFilter("Qty < 30");
  EXPECT_EQ(ds.Filter(), "Qty < 30");
  EXPECT_EQ(ds.Column("Name"), "Clark");
  ds.SetFiltered(false);
  // Turning Filtered off ignores both conditions and brings back all 4 records.
  EXPECT_EQ(ds.RecordCount(), 4);
}

}  // namespace
}  // namespace kerba::test
