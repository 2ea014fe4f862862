// Opening, closing and moving through a dataset: Eof and Bof, MoveBy, RecNo,
// bookmarks, scroll events, filters and searches, and errors on closed datasets.
#include <gtest/gtest.h>

#include "Fixture.h"

namespace kerba::test {
namespace {

class NavigationTest : public FrameworkTest {};

// Returns the current record's ID as an integer. The tests use it to tell which record is current,
// since the IDs in People follow record order (1, 2, 3…).
int Id(TDataSet& ds) { return ds.FieldByName("ID")->AsInteger(); }

TEST_F(NavigationTest, EmptyDatasetHasBofAndEofAndNoRecord) {
  auto ds = People(0);
  EventLog log;
  log.Attach(*ds);
  ds->Open();
  EXPECT_EQ(log.Joined(), "BeforeOpen AfterOpen");  // no AfterScroll without a record
  EXPECT_TRUE(ds->Active());
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_TRUE(ds->Bof());
  EXPECT_TRUE(ds->Eof());
  EXPECT_TRUE(ds->IsEmpty());
  EXPECT_EQ(ds->RecordCount(), 0);
  EXPECT_TRUE(ds->FieldByName("ID")->IsNull());
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "");
  // Each move is called through a member-function pointer. On an empty dataset none of them may
  // clear Bof or Eof, so both stay true after every call.
  for (auto move : {&TDataSet::First, &TDataSet::Last, &TDataSet::Next, &TDataSet::Prior}) {
    (ds.get()->*move)();
    EXPECT_TRUE(ds->Bof() && ds->Eof());
  }
  EXPECT_TRUE(ds->GetBookmark().empty());
}

TEST_F(NavigationTest, OpenShowsFirstRecordWithBof) {
  auto ds = People(3);
  EventLog log;
  log.Attach(*ds);
  ds->Open();
  EXPECT_EQ(log.Joined(), "BeforeOpen AfterOpen AfterScroll");
  EXPECT_TRUE(ds->Bof());
  EXPECT_FALSE(ds->Eof());
  EXPECT_EQ(Id(*ds), 1);
  EXPECT_EQ(ds->RecNo(), 1);
  EXPECT_EQ(ds->RecordCount(), 3);
  EXPECT_EQ(ds->FieldCount(), 3);
  EXPECT_TRUE(ds->DefaultFields());
}

TEST_F(NavigationTest, WalkingToTheEndKeepsTheLastRecord) {
  auto ds = People(3);
  ds->Open();
  std::vector<int> seen;
  // Next on the last record sets Eof without moving. The loop therefore sees each ID once and ends
  // with record 3 still current.
  for (ds->First(); !ds->Eof(); ds->Next()) seen.push_back(Id(*ds));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Id(*ds), 3);  // Eof does not leave the last record
  EXPECT_FALSE(ds->Bof());
  // At Eof there is no row left to step to, so MoveBy returns the count actually moved, zero.
  EXPECT_EQ(ds->MoveBy(1), 0);
  ds->Prior();
  EXPECT_FALSE(ds->Eof());
  EXPECT_EQ(Id(*ds), 2);
  ds->Prior();
  EXPECT_FALSE(ds->Bof());  // Bof only once a move runs off the start
  ds->Prior();
  EXPECT_TRUE(ds->Bof());
  EXPECT_EQ(Id(*ds), 1);
}

TEST_F(NavigationTest, LastAndMoveBy) {
  auto ds = People(5);
  ds->Open();
  ds->Last();
  EXPECT_TRUE(ds->Eof());
  EXPECT_FALSE(ds->Bof());
  EXPECT_EQ(Id(*ds), 5);
  EXPECT_EQ(ds->MoveBy(-2), -2);
  EXPECT_EQ(Id(*ds), 3);
  // From record 3, MoveBy(-10) can only take the two steps to record 1. It returns -2 rather than
  // -10 and sets Bof.
  EXPECT_EQ(ds->MoveBy(-10), -2);
  EXPECT_TRUE(ds->Bof());
  EXPECT_EQ(Id(*ds), 1);
  EXPECT_EQ(ds->MoveBy(3), 3);
  EXPECT_EQ(Id(*ds), 4);
  // From record 4 only one step remains, so MoveBy(10) returns 1 and leaves the dataset at Eof on
  // record 5.
  EXPECT_EQ(ds->MoveBy(10), 1);
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(ds->MoveBy(0), 0);
}

TEST_F(NavigationTest, ScrollEventsOnlyWhenMoving) {
  auto ds = People(2);
  ds->Open();
  EventLog log;
  log.Attach(*ds);
  ds->Next();
  EXPECT_EQ(log.Joined(), "BeforeScroll AfterScroll");
  log.Clear();
  ds->Next();  // runs off the end: the move still happened from the framework's view
  EXPECT_EQ(log.Joined(), "BeforeScroll AfterScroll");
  log.Clear();
  ds->Next();  // at Eof nothing moves
  EXPECT_EQ(log.Joined(), "BeforeScroll");
  log.Clear();
  ds->First();
  EXPECT_EQ(log.Joined(), "BeforeScroll AfterScroll");
}

TEST_F(NavigationTest, RecNoFollowsAndSetRecNoClamps) {
  auto ds = People(4);
  ds->Open();
  ds->Next();
  EXPECT_EQ(ds->RecNo(), 2);
  ds->SetRecNo(4);
  EXPECT_EQ(Id(*ds), 4);
  // Numbers below 1 clamp to the first record (0 gives ID 1). Numbers past the count clamp to the
  // last (99 gives ID 4, RecNo 4).
  ds->SetRecNo(0);
  EXPECT_EQ(Id(*ds), 1);
  ds->SetRecNo(99);
  EXPECT_EQ(Id(*ds), 4);
  EXPECT_EQ(ds->RecNo(), 4);
}

TEST_F(NavigationTest, BookmarksReturnToTheirRecord) {
  auto ds = People(4);
  ds->Open();
  ds->Next();
  const TBookmark second = ds->GetBookmark();
  // Eight bytes is the size of the int64 record id that the in-memory dataset uses as its
  // bookmark.
  ASSERT_EQ(second.size(), 8u);
  ds->Last();
  TBookmark last = ds->GetBookmark();
  EventLog log;
  log.Attach(*ds);
  ds->GotoBookmark(second);
  EXPECT_EQ(log.Joined(), "BeforeScroll AfterScroll");
  EXPECT_EQ(Id(*ds), 2);
  EXPECT_FALSE(ds->Eof());
  EXPECT_TRUE(ds->BookmarkValid(second));
  // Bookmarks order by record: the second record's bookmark compares below the last's, and equals
  // a bookmark freshly taken on the same record.
  EXPECT_LT(ds->CompareBookmarks(second, last), 0);
  EXPECT_EQ(ds->CompareBookmarks(second, ds->GetBookmark()), 0);
  ds->SetBookmark(last);
  EXPECT_EQ(Id(*ds), 4);

  TBookmark none;
  ds->GotoBookmark(none);  // an empty bookmark goes nowhere
  EXPECT_EQ(Id(*ds), 4);
  ds->FreeBookmark(last);
  EXPECT_TRUE(last.empty());
  // Unlike the empty bookmark, which is ignored, a non-empty string that is not one of this
  // dataset's bookmarks throws EDatabaseError.
  EXPECT_THROW(ds->GotoBookmark("abc"), EDatabaseError);  // not a bookmark of this dataset
}

TEST_F(NavigationTest, ClosedDatasetRefusesNavigationWithItsName) {
  auto ds = People(2);
  // Every one of these calls needs an open cursor. Each must throw, with the message prefixed by
  // the dataset's name and a colon.
  for (auto op : {&TDataSet::First, &TDataSet::Next, &TDataSet::Last, &TDataSet::Edit, &TDataSet::Append,
                  &TDataSet::Insert, &TDataSet::Delete, &TDataSet::Refresh}) {
    try {
      (ds.get()->*op)();
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "People: Cannot perform this operation on a closed dataset");
    }
  }
  try {
    ds->Post();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "People: Dataset not in edit or insert mode");
  }
  ds->Cancel();  // nothing to cancel: no error
  // With the name cleared, the prefix disappears together with its colon and space, as the next
  // message shows.
  ds->SetName("");
  try {
    ds->Next();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this operation on a closed dataset");
  }
}

TEST_F(NavigationTest, CloseFreesBuffersAndFiresEvents) {
  auto ds = People(2);
  ds->Open();
  EXPECT_EQ(ds->LiveBuffers, 2);  // the active buffer and the spare
  EventLog log;
  log.Attach(*ds);
  ds->Close();
  EXPECT_EQ(log.Joined(), "BeforeClose AfterClose");
  EXPECT_FALSE(ds->Active());
  EXPECT_EQ(ds->LiveBuffers, 0);
  EXPECT_EQ(ds->FieldCount(), 0);  // default fields go with the cursor
  // Reopening starts again on the first record, so one Next reaches ID 2.
  ds->Open();
  ds->Next();
  EXPECT_EQ(Id(*ds), 2);
}

TEST_F(NavigationTest, RefusedCloseLeavesTheDatasetOpenOnItsRecord) {
  auto ds = People(3);
  ds->Open();
  ds->Next();
  ds->RefuseClose = true;
  // The refused InternalClose must leave everything as it was: active, in browse state, on record
  // 2, and still able to navigate.
  EXPECT_THROW(ds->Close(), EDatabaseError);
  EXPECT_TRUE(ds->Active());
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(Id(*ds), 2);
  ds->Next();
  EXPECT_EQ(Id(*ds), 3);
  ds->RefuseClose = false;
  ds->Close();
  // Once closing succeeds, every buffer is freed, including those that took part in the refused
  // attempt.
  EXPECT_EQ(ds->LiveBuffers, 0);
}

TEST_F(NavigationTest, FailedOpenLeavesTheDatasetClosedAndClean) {
  // A field type without a field class makes creating the default fields fail.
  TMemDataSet ds({{"ID", ftInteger}, {"W", ftWord}});
  ds.AddRow({1});
  EventLog log;
  log.Attach(ds);
  try {
    ds.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'W' is of an unknown type");
  }
  // The failure must unwind the open. The dataset is inactive, no buffers remain, and neither
  // AfterOpen nor AfterScroll fires.
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(ds.LiveBuffers, 0);
  EXPECT_EQ(log.Joined(), "BeforeOpen");
}

TEST_F(NavigationTest, FilterRecordRunsInFilterStateAndHidesRecords) {
  auto ds = People(5);
  std::vector<TDataSetState> states;
  // The handler records the state it runs in and accepts only even IDs, so of five records only 2
  // and 4 stay visible.
  ds->OnFilterRecord = [&](TDataSet& d, bool& accept) {
    states.push_back(d.State());
    accept = d.FieldByName("ID")->AsInteger() % 2 == 0;
  };
  ds->SetFiltered(true);
  ds->Open();
  EXPECT_EQ(Id(*ds), 2);
  // With filtering on, RecordCount counts only accepted records: 2 of 5.
  EXPECT_EQ(ds->RecordCount(), 2);
  ds->Next();
  EXPECT_EQ(Id(*ds), 4);
  ds->Next();
  EXPECT_TRUE(ds->Eof());
  ASSERT_FALSE(states.empty());
  for (TDataSetState s : states) EXPECT_EQ(s, dsFilter);
  EXPECT_EQ(ds->State(), dsBrowse);
  // These setters are only checked to read back what was set.
  ds->SetFilterOptions({foCaseInsensitive});
  EXPECT_TRUE(ds->FilterOptions().Contains(foCaseInsensitive));
  ds->SetFilter("ID > 2");
  EXPECT_EQ(ds->Filter(), "ID > 2");
}

TEST_F(NavigationTest, FindFirstNextPriorLastSetFound) {
  auto ds = People(6);
  // Filtered stays off, so plain navigation still sees all six records. The Find methods use the
  // handler to pick only 3 and 6.
  ds->OnFilterRecord = [](TDataSet& d, bool& accept) { accept = d.FieldByName("ID")->AsInteger() % 3 == 0; };
  ds->Open();
  EXPECT_TRUE(ds->FindFirst());
  EXPECT_TRUE(ds->Found());
  EXPECT_EQ(Id(*ds), 3);
  EXPECT_TRUE(ds->FindNext());
  EXPECT_EQ(Id(*ds), 6);
  // No multiple of three follows 6 among six records. FindNext fails, clears Found and leaves the
  // cursor on 6.
  EXPECT_FALSE(ds->FindNext());
  EXPECT_FALSE(ds->Found());
  EXPECT_EQ(Id(*ds), 6);  // not finding does not move
  EXPECT_TRUE(ds->FindPrior());
  EXPECT_EQ(Id(*ds), 3);
  EXPECT_TRUE(ds->FindLast());
  EXPECT_EQ(Id(*ds), 6);
}

TEST_F(NavigationTest, LocateByOneAndSeveralFields) {
  auto ds = People(4);
  ds->Open();
  EXPECT_TRUE(ds->Locate("Name", "N3", {}));
  EXPECT_EQ(Id(*ds), 3);
  // Several key fields are separated by semicolons and matched in order against an array of
  // values. Every field must match, so {2, "N3"} below finds nothing.
  EXPECT_TRUE(ds->Locate("ID;Name", VarArrayOf({2, "N2"}), {}));
  EXPECT_EQ(Id(*ds), 2);
  EXPECT_FALSE(ds->Locate("ID;Name", VarArrayOf({2, "N3"}), {}));
  EXPECT_EQ(Id(*ds), 2);
  // loCaseInsensitive lets "n4" match the stored "N4".
  EXPECT_TRUE(ds->Locate("Name", "n4", {loCaseInsensitive}));
  EXPECT_EQ(Id(*ds), 4);
  EXPECT_EQ(ds->Lookup("ID", 1, "Name").AsString(), "N1");
  // Lookup returns Null when no record has the key.
  EXPECT_TRUE(ds->Lookup("ID", 99, "Name").IsNull());
  EXPECT_EQ(Id(*ds), 4);  // a lookup does not move
}

}  // namespace
}  // namespace kerba::test
