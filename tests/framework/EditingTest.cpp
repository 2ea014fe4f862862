// The editing cycle: the order of events of Append, Insert, Edit, Post, Cancel
// and Delete, states, the read-only guard, CheckBrowseMode, failures that keep
// the edit state, error handlers, Modified and temporary states.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "platform/Exceptions.h"

namespace kerba::test {
namespace {

class EditingTest : public FrameworkTest {};

// The current record's ID, read as an integer.
int Id(TDataSet& ds) { return ds.FieldByName("ID")->AsInteger(); }

// Walks from First to Eof and leaves the dataset at Eof, so tests call it last or move again
// afterwards.
std::vector<int> Ids(TDataSet& ds) {
  std::vector<int> ids;
  for (ds.First(); !ds.Eof(); ds.Next()) ids.push_back(Id(ds));
  return ids;
}

TEST_F(EditingTest, AppendAndPostInOrder) {
  auto ds = People(3);
  ds->Open();
  EventLog log;
  log.Attach(*ds);
  ds->Append();
  // OnNewRecord runs between BeforeScroll and AfterInsert, and AfterScroll comes last.
  EXPECT_EQ(log.Joined(), "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll");
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_TRUE(ds->FieldByName("ID")->IsNull());
  // An unposted new record has no record number, so RecNo is -1.
  EXPECT_EQ(ds->RecNo(), -1);
  EXPECT_EQ(ds->RecordCount(), 3);  // the new record is not counted before it is posted
  EXPECT_FALSE(ds->Modified());
  ds->FieldByName("ID")->SetAsInteger(9);
  ds->FieldByName("Name")->SetAsString("Nine");
  EXPECT_TRUE(ds->Modified());
  log.Clear();
  ds->Post();
  // Posting an append fires only the post events, with no scroll.
  EXPECT_EQ(log.Joined(), "BeforePost AfterPost");
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_FALSE(ds->Modified());
  EXPECT_EQ(Id(*ds), 9);
  EXPECT_EQ(ds->RecordCount(), 4);
  // The appended record lands after the three stored ones.
  EXPECT_EQ(Ids(*ds), (std::vector<int>{1, 2, 3, 9}));
}

TEST_F(EditingTest, InsertGoesBeforeTheCurrentRecord) {
  auto ds = People(3);
  ds->Open();
  ds->Next();
  ds->Insert();
  EXPECT_EQ(ds->State(), dsInsert);
  ds->FieldByName("ID")->SetAsInteger(7);
  ds->Post();
  EXPECT_EQ(Id(*ds), 7);
  // The dataset was on ID 2, so the inserted 7 goes before it.
  EXPECT_EQ(Ids(*ds), (std::vector<int>{1, 7, 2, 3}));
}

TEST_F(EditingTest, InsertIntoEmptyDataset) {
  auto ds = People(0);
  ds->Open();
  ds->Insert();
  // While the insert is pending the dataset no longer counts as empty.
  EXPECT_FALSE(ds->IsEmpty());
  ds->FieldByName("ID")->SetAsInteger(1);
  ds->Post();
  EXPECT_EQ(ds->RecordCount(), 1);
  EXPECT_EQ(Id(*ds), 1);
  EXPECT_FALSE(ds->Eof());
}

TEST_F(EditingTest, EditPostAndCancel) {
  auto ds = People(3);
  ds->Open();
  ds->Next();
  EventLog log;
  log.Attach(*ds);
  ds->Edit();
  EXPECT_EQ(log.Joined(), "BeforeEdit AfterEdit");
  EXPECT_EQ(ds->State(), dsEdit);
  // A second Edit adds no events; the log still holds the first two.
  ds->Edit();  // already editing: nothing happens
  EXPECT_EQ(log.events.size(), 2u);
  ds->FieldByName("Name")->SetAsString("Changed");
  EXPECT_EQ(ds->FieldByName("Name")->OldValue().AsString(), "N2");
  EXPECT_EQ(ds->FieldByName("Name")->NewValue().AsString(), "Changed");
  log.Clear();
  ds->Cancel();
  EXPECT_EQ(log.Joined(), "BeforeCancel AfterCancel");  // no scroll for an edit
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "N2");

  ds->Edit();
  ds->FieldByName("Name")->SetAsString("Changed");
  ds->Post();
  EXPECT_EQ(ds->Stored(1, "Name").AsString(), "Changed");
  EXPECT_EQ(Id(*ds), 2);
}

TEST_F(EditingTest, CancelOfAnInsertReturnsToTheRecord) {
  auto ds = People(3);
  ds->Open();
  ds->Next();
  ds->Insert();
  EventLog log;
  log.Attach(*ds);
  ds->Cancel();
  EXPECT_EQ(log.Joined(), "BeforeCancel BeforeScroll AfterCancel AfterScroll");
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(Id(*ds), 2);
  EXPECT_EQ(ds->StoredCount(), 3);
  ds->Append();
  ds->Cancel();
  EXPECT_EQ(ds->StoredCount(), 3);
  EXPECT_EQ(Id(*ds), 3);  // an append sits after the last record
}

TEST_F(EditingTest, DeleteMovesToTheNextOrPreviousRecord) {
  auto ds = People(3);
  ds->Open();
  ds->Next();
  EventLog log;
  log.Attach(*ds);
  ds->Delete();
  // Deleting ID 2 fires scroll events around AfterDelete and leaves ID 3 current.
  EXPECT_EQ(log.Joined(), "BeforeDelete BeforeScroll AfterDelete AfterScroll");
  EXPECT_EQ(Id(*ds), 3);
  ds->Delete();  // the last record: the previous one becomes current
  EXPECT_EQ(Id(*ds), 1);
  ds->Delete();
  EXPECT_TRUE(ds->IsEmpty());
  // With no records left, Bof and Eof are both true.
  EXPECT_TRUE(ds->Bof() && ds->Eof());
  try {
    ds->Delete();
    FAIL();
  } catch (const EDatabaseError& e) {
    // Errors from this dataset carry its name as a prefix, "People: ".
    EXPECT_STREQ(e.what(), "People: Cannot perform this operation on an empty dataset");
  }
}

TEST_F(EditingTest, DeleteDuringInsertCancelsIt) {
  auto ds = People(2);
  ds->Open();
  ds->Append();
  // Delete during an insert only drops the pending record; both stored rows remain.
  ds->Delete();
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(ds->StoredCount(), 2);
}

TEST_F(EditingTest, ReadOnlyDatasetRefusesEditsBeforeAnyEvent) {
  auto ds = People(2);
  ds->ReadOnly = true;
  ds->Open();
  EventLog log;
  log.Attach(*ds);
  // Pointers to member functions let one loop try Edit, Append and Insert against the same
  // expectations.
  for (auto op : {&TDataSet::Edit, &TDataSet::Append, &TDataSet::Insert}) {
    try {
      (ds.get()->*op)();
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "People: Cannot modify a read-only dataset");
    }
  }
  // The read-only check comes before BeforeEdit or BeforeInsert, so no event fired at all.
  EXPECT_TRUE(log.events.empty());
  EXPECT_FALSE(ds->CanModify());
  EXPECT_FALSE(ds->FieldByName("ID")->CanModify());
  // Delete is guarded by the descendant (BeforeDelete), not by CanModify.
  ds->Delete();
  // The stored count falls from 2 to 1, so the delete went through despite ReadOnly.
  EXPECT_EQ(ds->StoredCount(), 1);
}

TEST_F(EditingTest, WritingOutsideEditStatesIsRefused) {
  auto ds = People(2);
  ds->Open();
  try {
    ds->FieldByName("ID")->SetAsInteger(5);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "People: Dataset not in edit or insert mode");
  }
  // Post and ClearFields are refused in browse too, and the record stays on ID 1.
  EXPECT_THROW(ds->Post(), EDatabaseError);
  EXPECT_THROW(ds->ClearFields(), EDatabaseError);
  EXPECT_EQ(Id(*ds), 1);
}

TEST_F(EditingTest, CheckBrowseModePostsModifiedAndCancelsUntouched) {
  auto ds = People(3);
  ds->Open();
  EventLog log;
  log.Attach(*ds);
  ds->Edit();
  ds->Next();  // untouched edit: cancelled before the move
  EXPECT_EQ(log.Joined(), "BeforeEdit AfterEdit BeforeCancel AfterCancel BeforeScroll AfterScroll");
  EXPECT_EQ(Id(*ds), 2);

  ds->Edit();
  ds->FieldByName("Name")->SetAsString("Two");
  log.Clear();
  ds->First();  // modified edit: posted before the move
  EXPECT_EQ(log.Joined(), "BeforePost AfterPost BeforeScroll AfterScroll");
  EXPECT_EQ(ds->Stored(1, "Name").AsString(), "Two");
}

TEST_F(EditingTest, FailedPostKeepsTheEditAndCanBeRetried) {
  auto ds = People(2);
  ds->Open();
  ds->Append();
  ds->FieldByName("ID")->SetAsInteger(5);
  // Makes one following post attempt fail; it is set again before each attempt meant to fail.
  ds->FailPosts = 1;
  try {
    ds->Post();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "People: Post failed");
  }
  // The failed post keeps dsInsert and the typed value, and stores nothing.
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 5);
  EXPECT_EQ(ds->StoredCount(), 2);

  // The error handler asks for a retry; the second attempt succeeds.
  int calls = 0;
  // Asking for a retry makes Post try again; the single planned failure is used up, so the handler
  // runs once and the second attempt stores the record.
  ds->OnPostError = [&](TDataSet&, EDatabaseError&, TDataAction& action) {
    ++calls;
    action = daRetry;
  };
  ds->FailPosts = 1;
  ds->Post();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(ds->StoredCount(), 3);

  ds->Edit();
  // daAbort turns the error into a silent EAbort, and the edit is kept.
  ds->OnPostError = [](TDataSet&, EDatabaseError&, TDataAction& action) { action = daAbort; };
  ds->FailPosts = 1;
  EXPECT_THROW(ds->Post(), EAbort);
  EXPECT_EQ(ds->State(), dsEdit);
}

TEST_F(EditingTest, FailedDeleteChangesNothing) {
  auto ds = People(2);
  ds->Open();
  ds->FailDeletes = 1;
  // Like FailPosts, one delete attempt fails; count, state and position stay unchanged.
  EXPECT_THROW(ds->Delete(), EDatabaseError);
  EXPECT_EQ(ds->StoredCount(), 2);
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(Id(*ds), 1);
}

TEST_F(EditingTest, OnNewRecordFailureDropsTheNewRecord) {
  auto ds = People(2);
  ds->Open();
  ds->Next();
  EventLog log;
  log.Attach(*ds);
  // An exception from OnNewRecord stops the events after BeforeScroll, drops the new record and
  // returns to ID 2 in browse.
  ds->OnNewRecord = [](TDataSet&) { throw EConvertError("'x' is not a valid date"); };
  EXPECT_THROW(ds->Append(), EConvertError);
  EXPECT_EQ(log.Joined(), "BeforeInsert BeforeScroll");
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(Id(*ds), 2);
  EXPECT_EQ(ds->StoredCount(), 2);
}

TEST_F(EditingTest, OnNewRecordSetsDefaultsWithoutMarkingModified) {
  auto ds = People(0);
  // Values set in OnNewRecord are not counted as modifications, so CheckBrowseMode later cancels
  // the untouched append.
  ds->OnNewRecord = [](TDataSet& d) { d.FieldByName("Qty")->SetAsInteger(1); };
  ds->Open();
  ds->Append();
  EXPECT_EQ(ds->FieldByName("Qty")->AsInteger(), 1);
  EXPECT_FALSE(ds->Modified());
  ds->CheckBrowseMode();  // nothing typed: the new record is cancelled
  EXPECT_TRUE(ds->IsEmpty());
}

TEST_F(EditingTest, EditOfAnEmptyDatasetInserts) {
  auto ds = People(0);
  ds->Open();
  ds->Edit();
  // Edit on an empty dataset has no record to edit and starts an insert instead.
  EXPECT_EQ(ds->State(), dsInsert);
}

TEST_F(EditingTest, AppendRecordAndInsertRecordPostAtOnce) {
  auto ds = People(2);
  ds->Open();
  EventLog log;
  log.Attach(*ds);
  // Values go to the fields in order ID, Name, Qty, and an empty TVariant leaves Qty null; the
  // record is posted at once, with no AfterScroll between AfterInsert and BeforePost.
  ds->AppendRecord({5, "Five", TVariant()});
  EXPECT_EQ(log.Joined(), "BeforeInsert BeforeScroll OnNewRecord AfterInsert BeforePost AfterPost");
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(Id(*ds), 5);
  EXPECT_TRUE(ds->FieldByName("Qty")->IsNull());
  ds->First();
  // With the dataset on ID 1, 0 is inserted before it; Qty gets no value.
  ds->InsertRecord({0, "Zero"});
  EXPECT_EQ(Ids(*ds), (std::vector<int>{0, 1, 2, 5}));
  try {
    // A string for the integer ID fails conversion; the new record is dropped, leaving browse and
    // four stored rows.
    ds->AppendRecord({"not a number"});
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_STREQ(e.what(), "Could not convert variant of type (String) into type (Integer)");
  }
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(ds->StoredCount(), 4);
}

TEST_F(EditingTest, RequiredFieldsAreCheckedOnPost) {
  // The fourth value marks Name as required; this dataset has no name set, so its error texts
  // carry no prefix.
  TMemDataSet ds({{"ID", ftInteger}, {"Name", ftString, 10, true}});
  ds.Open();
  ds.Append();
  ds.FieldByName("ID")->SetAsInteger(1);
  try {
    ds.Post();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'Name' must have a value");
  }
  EXPECT_EQ(ds.State(), dsInsert);
  ds.FieldByName("Name")->SetAsString("x");
  ds.Post();
  EXPECT_EQ(ds.StoredCount(), 1);
}

TEST_F(EditingTest, ClosingDropsAPendingEditWithoutPosting) {
  auto ds = People(2);
  ds->Open();
  ds->Edit();
  ds->FieldByName("Name")->SetAsString("Lost");
  EventLog log;
  log.Attach(*ds);
  ds->Close();
  // Close fires only its own events; the pending edit is neither posted nor cancelled through
  // events, and the stored name stays N1.
  EXPECT_EQ(log.Joined(), "BeforeClose AfterClose");
  EXPECT_EQ(ds->Stored(0, "Name").AsString(), "N1");
  // Every record buffer has been released on close.
  EXPECT_EQ(ds->LiveBuffers, 0);
}

TEST_F(EditingTest, RefreshKeepsTheRecordAndFiresItsEvents) {
  auto ds = People(3);
  ds->Open();
  ds->Next();
  EventLog log;
  log.Attach(*ds);
  ds->Refresh();
  // Refresh fires its own pair of events and stays on ID 2.
  EXPECT_EQ(log.Joined(), "BeforeRefresh AfterRefresh");
  EXPECT_EQ(Id(*ds), 2);
}

TEST_F(EditingTest, ClearFieldsEmptiesTheRecordBeingEdited) {
  auto ds = People(1);
  ds->Open();
  ds->Edit();
  ds->ClearFields();
  EXPECT_TRUE(ds->FieldByName("ID")->IsNull());
  EXPECT_TRUE(ds->FieldByName("Name")->IsNull());
  // Cancel brings back the values ClearFields emptied.
  ds->Cancel();
  EXPECT_EQ(Id(*ds), 1);
}

TEST_F(EditingTest, TemporaryStatesAreSilentAndKeepModified) {
  auto ds = People(2);
  TDataSource source(ds.get());
  std::vector<TDataSetState> seen;
  source.OnStateChange = [&](TDataSource& s) { seen.push_back(s.State()); };
  ds->Open();
  ds->Edit();
  ds->FieldByName("Name")->SetAsString("x");
  seen.clear();
  // SetTempState returns the state to pass back to RestoreState; in between, controls are disabled
  // and the data source hears no state change.
  const TDataSetState previous = ds->SetTempState(dsCalcFields);
  EXPECT_EQ(previous, dsEdit);
  EXPECT_EQ(ds->State(), dsCalcFields);
  EXPECT_TRUE(ds->ControlsDisabled());
  ds->RestoreState(previous);
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_FALSE(ds->ControlsDisabled());
  EXPECT_TRUE(ds->Modified());
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(source.State(), dsEdit);
}

}  // namespace
}  // namespace kerba::test
