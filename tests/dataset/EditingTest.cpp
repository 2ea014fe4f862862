// The editing cycle: insert, edit, post, cancel, delete, refresh; default
// values; the duplicate-key check; the count of unsaved changes.
#include <filesystem>

#include "dataset/DatasetFixture.h"
#include "dataset/UniqueCode.h"
#include "framework/DB.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace kerba::test {
namespace {

// A database that records what its datasets tell it.
class TRecordingDatabase : public TKerbaCustomDatabase {
 public:
  ~TRecordingDatabase() override { Destroying(); }
  void RegisterOpenDataset(TKerbaDataset*) override { log += "open "; }
  void UnregisterOpenDataset(TKerbaDataset*) override { log += "closed "; }
  void RegisterChangedDataset(TKerbaDataset*) override { log += "changed "; }
  void UnregisterChangedDataset(TKerbaDataset*) override { log += "unchanged "; }
  // Each callback appends its word and a space, in call order.
  std::string log;
};

class EditingTest : public DatasetTest {
 protected:
  // Counts OnNeedToSaveChange and remembers ChangeCount at each firing.
  void Watch(TTestDataset& ds) {
    // Each firing records the count at that moment. For example, "1 0 " means the event fired
    // twice, first at a count of 1 and then at 0.
    ds.OnNeedToSaveChange = [this, &ds](TComponent&) { needToSave_ += std::to_string(ds.ChangeCount()) + " "; };
  }
  std::string needToSave_;
};

// The results of the encoding calls are ignored, so every part must be a valid date or time.
TDateTime Moment(int year, int month, int day, int hour, int minute, int second, int ms) {
  TTimeStamp stamp;
  TryEncodeDate(year, month, day, stamp.Date);
  TryEncodeTime(hour, minute, second, ms, stamp.Time);
  return TimeStampToDateTime(stamp);
}

TEST_F(EditingTest, AppendedRecordsGoToTheStoreAndTheEndOfTheView) {
  TTestDataset ds(FourPeople());
  Watch(ds);
  ds.Open();
  ds.SetIndexFieldNames("Name");
  ds.Append();
  ds.FieldByName("Name")->SetAsString("Able");
  ds.Post();
  // The view holds 5 records and the new one is the fifth, at the end, even though Name is the
  // index field.
  EXPECT_EQ(ds.RecNo(), 5);
  EXPECT_EQ(ds.Column("Name"), "Brown,Clark,Smith,adams,Able");  // not placed in order
  EXPECT_FALSE(ds.ViewSorted());                                  // and so no longer sorted
  // Index 4 in the store is the fifth record, the one just appended.
  EXPECT_EQ(ds.Store()->RecordAt(4)->State, rsInserted);
  EXPECT_EQ(ds.ChangeCount(), 1);
  EXPECT_EQ(needToSave_, "1 ");
}

TEST_F(EditingTest, CancellingAnInsertTakesTheCountBack) {
  TTestDataset ds(FourPeople());
  Watch(ds);
  ds.Open();
  // Insert alone counts a change and fires the event. Cancel takes the count back to 0 and fires
  // it again.
  ds.Insert();
  ds.FieldByName("Name")->SetAsString("Nobody");
  ds.Cancel();
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(needToSave_, "1 0 ");
  EXPECT_EQ(ds.Store()->RecordCount(), 4);
  EXPECT_EQ(ds.RecordCount(), 4);
}

TEST_F(EditingTest, CancellingAnEditRestoresTheValuesBeforeIt) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.Edit();
  ds.FieldByName("Name")->SetAsString("First");
  ds.Post();
  EXPECT_EQ(ds.Store()->RecordAt(0)->State, rsModified);

  // A second edit that is cancelled keeps the first, posted one.
  ds.Edit();
  ds.FieldByName("Name")->SetAsString("Second");
  ds.Cancel();
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "First");
  EXPECT_EQ(ds.Store()->RecordAt(0)->State, rsModified);
  // The posted first edit remains the one counted change.
  EXPECT_EQ(ds.ChangeCount(), 1);

  // Undoing everything brings back the values of the load.
  ds.CancelChanges();
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Smith");
  EXPECT_EQ(ds.Store()->RecordAt(0)->State, rsUnchanged);

  // An edit of an unchanged record that is cancelled leaves it unchanged.
  ds.Edit();
  ds.FieldByName("Name")->SetAsString("Other");
  ds.Cancel();
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Smith");
  EXPECT_EQ(ds.Store()->RecordAt(0)->State, rsUnchanged);
  EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST_F(EditingTest, ANewRecordStaysNewWhenItsEditIsCancelled) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.Append();
  ds.FieldByName("Name")->SetAsString("Evans");
  ds.Post();
  ds.Edit();
  ds.FieldByName("Name")->SetAsString("Evans-Two");
  ds.Cancel();
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Evans");
  // Cancelling the edit restores "Evans" but leaves the record new. CancelChanges then marks it
  // rsDiscarded and drops it from the view.
  EXPECT_EQ(ds.Store()->RecordAt(4)->State, rsInserted);
  ds.CancelChanges();
  EXPECT_EQ(ds.RecordCount(), 4);
  EXPECT_EQ(ds.Store()->RecordAt(4)->State, rsDiscarded);
}

TEST_F(EditingTest, DeletingCountsAChangeAndDropsNewRecordsForGood) {
  TTestDataset ds(FourPeople());
  int destroyed = 0;
  ds.OnDestroyRecordData = [&](TKerbaDataset&, void*&) { ++destroyed; };
  ds.Open();
  // A loaded record is only marked deleted and its data is not destroyed. The cursor moves on to
  // the next record, adams.
  ds.Delete();
  EXPECT_EQ(ds.Store()->RecordAt(0)->State, rsDeleted);
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "adams");
  EXPECT_EQ(ds.ChangeCount(), 1);
  EXPECT_EQ(destroyed, 0);

  ds.Append();
  ds.FieldByName("Name")->SetAsString("Temp");
  ds.Post();
  ds.Delete();
  EXPECT_EQ(ds.Store()->RecordAt(4)->State, rsDiscarded);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(ds.Column("Name"), "adams,Brown,Clark");
  // Traced count: the delete of Smith makes 1, posting Temp makes 2 and deleting Temp makes 3.
  // Deleting the new record adds to the count and does not take its insert back.
  EXPECT_EQ(ds.ChangeCount(), 3);

  ds.CancelChanges();
  EXPECT_EQ(ds.Column("Name"), "Smith,adams,Brown,Clark");
}

TEST_F(EditingTest, CommittingAcceptsEverythingInMemory) {
  TTestDataset ds(FourPeople());
  TRecordingDatabase database;
  ds.SetDatabase(&database);
  Watch(ds);
  ds.Open();
  ds.Delete();
  ds.Edit();
  ds.FieldByName("Qty")->SetAsInteger(5);
  ds.Post();
  ds.CommitChanges();
  EXPECT_EQ(ds.ChangeCount(), 0);
  // The commit discards the deleted record for good and makes the modified one unchanged, freeing
  // its saved copy.
  EXPECT_EQ(ds.Store()->RecordAt(0)->State, rsDiscarded);
  EXPECT_EQ(ds.Store()->RecordAt(1)->State, rsUnchanged);
  EXPECT_EQ(ds.Store()->RecordAt(1)->SavedData, nullptr);
  EXPECT_EQ(needToSave_, "1 0 ");
  // "changed" appears once for the delete and once for the posted edit, and the commit adds a
  // single "unchanged".
  EXPECT_EQ(database.log, "open changed changed unchanged ");
  ds.CancelChanges();  // nothing to undo
  // Only the three remaining records are left, with adams' Qty now 5. CancelChanges found nothing
  // to restore.
  EXPECT_EQ(ds.Column("Qty"), "5,30,20");
  ds.Close();
  // Closing sends another "unchanged" before "closed".
  EXPECT_EQ(database.log, "open changed changed unchanged unchanged closed ");
}

TEST_F(EditingTest, AnEditPendingAtACommitStaysCountedAndIsSavedNext) {
  const std::string path = (std::filesystem::temp_directory_path() / "kerba_dataset_pending.d").string();
  std::filesystem::remove(path);
  TTestDataset ds(FourPeople());
  ds.SavePath = path;
  Watch(ds);
  ds.Open();
  ds.Delete();
  ds.Edit();
  ds.FieldByName("Name")->SetAsString("Changed");
  // The deletion is committed, while the pending edit is posted afterwards. That leaves one
  // counted change, and the event never reached 0.
  ds.CommitChanges();  // the rebuild posts the edit after the commit
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.ChangeCount(), 1);
  EXPECT_EQ(ds.UpdateStatus(), usModified);
  EXPECT_EQ(needToSave_, "1 ");
  ds.SaveChanges();
  TTestDataset reread(ReadWholeFile(path));
  reread.Open();
  // Smith's deletion and the new name of adams both reached the file.
  EXPECT_EQ(reread.Column("Name"), "Changed,Brown,Clark");
  std::filesystem::remove(path);

  // An edit that changed nothing is cancelled and ends the count.
  ds.Edit();
  ds.CommitChanges();
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(needToSave_, "1 0 ");
  // So is a pending insert counted, and posted by the rebuild.
  ds.Append();
  ds.FieldByName("Name")->SetAsString("New");
  ds.CommitChanges();
  EXPECT_EQ(ds.ChangeCount(), 1);
  EXPECT_EQ(ds.Column("Name"), "Changed,Brown,Clark,New");
}

TEST_F(EditingTest, ClearingTheFieldsOfAnEditedRecordKeepsTheRecord) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.Next();
  ds.Edit();
  // ClearFields empties every field of the record, so Code stays empty after only Name is set
  // again.
  ds.ClearFields();
  EXPECT_TRUE(ds.FieldByName("Name")->IsNull());
  ds.FieldByName("Name")->SetAsString("Adams");
  ds.Post();
  EXPECT_EQ(ds.Store()->RecordCount(), 4);
  EXPECT_EQ(ds.Store()->RecordAt(1)->State, rsModified);
  EXPECT_EQ(ds.Column("Name"), "Smith,Adams,Brown,Clark");
  EXPECT_EQ(ds.Column("Code"), "S1,,B3,C4");
  EXPECT_EQ(ds.ChangeCount(), 1);
}

TEST_F(EditingTest, DeletingTheRecordBeingEditedCountsOneChange) {
  TTestDataset ds(FourPeople());
  Watch(ds);
  ds.Open();
  ds.Edit();
  ds.FieldByName("Name")->SetAsString("Gone");
  // Deleting during an edit drops the edit and deletes the record, for one change in all.
  ds.Delete();
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.ChangeCount(), 1);
  EXPECT_EQ(ds.Store()->RecordAt(0)->State, rsDeleted);
  EXPECT_EQ(ds.Column("Name"), "adams,Brown,Clark");
  ds.CancelChanges();
  EXPECT_EQ(ds.Column("Name"), "Smith,adams,Brown,Clark");
  EXPECT_EQ(needToSave_, "1 0 ");
}

TEST_F(EditingTest, ReadOnlyDatasetsRefuseEveryChange) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.SetReadOnly(true);
  // Each refusal leaves the count and the records as they were.
  EXPECT_EQ(ErrorOf([&] { ds.Append(); }), "Cannot modify a read-only dataset");
  EXPECT_EQ(ErrorOf([&] { ds.Insert(); }), "Cannot modify a read-only dataset");
  EXPECT_EQ(ErrorOf([&] { ds.Edit(); }), "Cannot modify a read-only dataset");
  EXPECT_EQ(ErrorOf([&] { ds.Delete(); }), "Read-only record cannot be deleted");
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(ds.RecordCount(), 4);
}

// A descendant that lets the framework through, so that the dataset's own
// refusals show.
class TPermissiveDataset : public TTestDataset {
 public:
  using TTestDataset::TTestDataset;
  // These two methods call the dataset's own hooks directly, bypassing the checks that Append and
  // Edit make first.
  void CallBeforeInsert() { DoBeforeInsert(); }
  void CallBeforeEdit() { DoBeforeEdit(); }
};

TEST_F(EditingTest, TheDatasetsOwnReadOnlyTexts) {
  TPermissiveDataset ds(FourPeople());
  ds.Open();
  ds.SetReadOnly(true);
  EXPECT_EQ(ErrorOf([&] { ds.CallBeforeInsert(); }), "You have read only access, you can not add records!");
  EXPECT_EQ(ErrorOf([&] { ds.CallBeforeEdit(); }), "Read-only record cannot be changed");
}

TEST_F(EditingTest, ADuplicateKeyFailsThePostAndKeepsTheEdit) {
  TTestDataset ds(FourPeople());
  ds.CheckKeyViolation = true;
  // The key is the pair of fields. Brown with B3 collides, and Brown with B4 does not.
  ds.UniqueFieldNames = "Name;Code";
  ds.Open();
  ds.Append();
  ds.FieldByName("Name")->SetAsString("Brown");
  ds.FieldByName("Code")->SetAsString("B3");
  EXPECT_EQ(ErrorOf([&] { ds.Post(); }), "Error saving new record: Key violation");
  // After the failed post the dataset is still in insert state with the values entered, so they
  // can be corrected and posted again.
  EXPECT_EQ(ds.State(), dsInsert);
  EXPECT_EQ(ds.Store()->RecordCount(), 4);
  ds.FieldByName("Code")->SetAsString("B4");
  ds.Post();
  EXPECT_EQ(ds.Store()->RecordCount(), 5);

  ds.First();
  ds.Edit();
  ds.FieldByName("Name")->SetAsString("Clark");
  ds.FieldByName("Code")->SetAsString("C4");
  EXPECT_EQ(ErrorOf([&] { ds.Post(); }), "Error saving record: Key violation");
  EXPECT_EQ(ds.State(), dsEdit);
  // The failed post leaves the stored record untouched.
  EXPECT_EQ(ds.Store()->RecordAt(0)->State, rsUnchanged);
  ds.Cancel();
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Smith");

  // Posting a record unchanged never finds itself a duplicate.
  ds.Edit();
  // Only Qty changes here, so the record's Name and Code match its own stored values and nothing
  // else.
  ds.FieldByName("Qty")->SetAsInteger(11);
  EXPECT_NO_THROW(ds.Post());
}

TEST_F(EditingTest, UniqueNamesThatNameNoFieldMakeEveryRecordADuplicate) {
  TTestDataset ds(FourPeople());
  ds.CheckKeyViolation = true;
  ds.UniqueFieldNames = "Photo";
  ds.Open();
  ds.Append();
  // With "Photo" as the unique name, even a blank appended record fails the check against the four
  // loaded records.
  EXPECT_EQ(ErrorOf([&] { ds.Post(); }), "Error saving new record: Key violation");
  ds.Cancel();
  // On a table with no records, the unknown name "Nothing" lets the post through.
  TTestDataset empty(PeopleImage({}));
  empty.CheckKeyViolation = true;
  empty.UniqueFieldNames = "Nothing";
  empty.Open();
  empty.Append();
  EXPECT_NO_THROW(empty.Post());
}

TEST_F(EditingTest, NewRecordsTakeTheirDefaultValues) {
  // The clock is fixed so that the defaults derived from it can be checked exactly.
  SetClock([] { return Moment(2024, 3, 15, 13, 45, 30, 250); });
  TTestDataset ds(BuildImage(
      {"Day d~TODAY~", "Stamp t~NOW~", "At v~NOW~", "Code 8~UNICOD~", "Qty i~42~", "Title s40~untitled~", "Plain 9"}));
  ds.Open();
  // A default expression set on the field replaces the "untitled" default written in the file's
  // description.
  ds.FieldByName("Title")->SetDefaultExpression("from the field");
  ds.Append();
  EXPECT_EQ(ds.FieldByName("Day")->AsString(), "15.03.2024");
  EXPECT_EQ(ds.FieldByName("Stamp")->AsString(), "15.03.2024 13:45:30");
  // Worked case: with the clock at 15.03.2024 13:45:30.250, the date field shows the date, the t
  // field shows date and time, and the v field shows the time only. The 250 ms are not shown.
  EXPECT_EQ(ds.FieldByName("At")->AsString(), "13:45:30");
  EXPECT_EQ(ds.FieldByName("Code")->AsString().size(), 8u);
  EXPECT_EQ(ds.FieldByName("Qty")->AsInteger(), 42);
  EXPECT_EQ(ds.FieldByName("Title")->AsString(), "from the field");
  // A field without a default stays null.
  EXPECT_TRUE(ds.FieldByName("Plain")->IsNull());
  ds.Post();
  EXPECT_EQ(ds.FieldByName("Qty")->AsInteger(), 42);
}

TEST_F(EditingTest, ADefaultThatDoesNotConvertAbandonsTheInsert) {
  // "TODAY" belongs to date fields; on a date-and-time field it is plain text.
  TTestDataset ds(BuildImage({"Stamp t~TODAY~", "Name s40"}, {{"", "kept"}}));
  ds.Open();
  // After the failed default the insert is abandoned. The dataset returns to browse on the
  // existing record and the count stays 1.
  EXPECT_EQ(ErrorOf([&] { ds.Append(); }), "'TODAY' is not a valid date and time");
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "kept");
  EXPECT_EQ(ds.RecordCount(), 1);
}

TEST_F(EditingTest, UniqueCodesComeFromTheClockAndACounter) {
  // The counter is reset so that the expected codes below come out the same on every run.
  ResetUniqueCodeCounter();
  const TDateTime moment = Moment(2000, 11, 2, 10, 20, 30, 450);
  // Day 1 since November 2000 at hour 10; 20:30; 45 hundredths with the
  // counter started at 10 * 60 + 20.
  EXPECT_EQ(NewUniqueCode(moment), "00YJqMf0");
  // The same moment again changes only the last character, because the counter has advanced.
  EXPECT_EQ(NewUniqueCode(moment), "00YJqMf1");
  // Far outside the code's range the parts wrap instead of overflowing.
  EXPECT_EQ(NewUniqueCode(Moment(1999, 1, 1, 0, 0, 0, 0)).size(), 8u);
  EXPECT_EQ(NewUniqueCode(Moment(2090, 1, 1, 0, 0, 0, 0)).size(), 8u);

  SetClock([] { return Moment(2000, 11, 2, 10, 20, 30, 450); });
  TTestDataset ds(BuildImage({"Code 8~UNICOD~"}));
  ds.Open();
  ds.Append();
  const std::string first = ds.FieldByName("Code")->AsString();
  ds.Post();
  ds.Append();
  // The two appends happen at the same fixed clock, and the counter alone makes their codes
  // differ.
  EXPECT_NE(ds.FieldByName("Code")->AsString(), first);
  ds.Cancel();
}

TEST_F(EditingTest, AnEditOfARecordThatIsGoneAbortsSilently) {
  TTestDataset source(FourPeople());
  source.Open();
  TTestDataset clone;
  // The clone attaches to the open source through InternalLoad instead of reading an image.
  clone.CloneSource = &source;
  clone.Open();
  source.Delete();  // Smith is deleted; the clone still shows it
  EXPECT_EQ(clone.FieldByName("Name")->AsString(), "Smith");
  // EAbort is the silent exception: the edit is refused without a message and no change is
  // counted.
  EXPECT_THROW(clone.Edit(), EAbort);
  EXPECT_EQ(clone.State(), dsBrowse);
  EXPECT_EQ(clone.ChangeCount(), 0);
  EXPECT_EQ(ErrorOf([&] { clone.Delete(); }), "Error deleting record: Record has been deleted");
  source.CommitChanges();  // now discarded for good
  clone.First();
  // Once the source commits, the clone's record is discarded, and reading it yields a null name.
  EXPECT_TRUE(clone.FieldByName("Name")->IsNull());
  clone.Close();
}

TEST_F(EditingTest, RefreshSavesAndReturnsToTheSameRecord) {
  TTestDataset ds(FourPeople());
  // Code identifies the current record across the reload, so the refresh can return to Smith.
  ds.UniqueFieldNames = "Code";
  ds.Open();
  ds.SetIndexFieldNames("Name");
  ds.SetRecNo(3);  // Smith
  ds.Edit();
  ds.FieldByName("Qty")->SetAsInteger(99);
  ds.Refresh();  // the edit is posted, then the table is read again
  EXPECT_EQ(ds.SaveCount, 1);
  EXPECT_EQ(ds.LoadCount, 2);
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Smith");
  // SavePath is empty, so the save wrote nothing and the reload brings Qty back to 10.
  EXPECT_EQ(ds.FieldByName("Qty")->AsInteger(), 10);  // this table saves nowhere

  ds.UniqueFieldNames.clear();
  ds.Last();
  ds.Refresh();
  // Without unique names the refresh goes to the first record in Name order.
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Brown");  // the first record

  ds.UniqueFieldNames = "Nothing";
  EXPECT_EQ(ErrorOf([&] { ds.Refresh(); }), "Field 'Nothing' not found");
  // The reload is done before the unknown field fails the search for the record, so LoadCount
  // still rises to 3.
  EXPECT_EQ(ds.LoadCount, 3);
}

TEST_F(EditingTest, RefreshRefusesATableWhoseFieldsChanged) {
  TTestDataset ds(FourPeople());
  ds.Open();
  // Replacing the held image changes only what the next load reads.
  ds.Image = BuildImage({"Other i"}, {{"1"}});
  EXPECT_EQ(ErrorOf([&] { ds.Refresh(); }), "Table structure has changed; close and open the table again");
  // The refused refresh leaves the table closed, and a plain Open then loads the new structure.
  EXPECT_FALSE(ds.Active());
  ds.Open();
  EXPECT_EQ(ds.FieldByName("Other")->AsInteger(), 1);
}

TEST_F(EditingTest, AddedRecordsArePostedAtOnce) {
  TTestDataset ds(FourPeople());
  ds.Open();
  // Only the first three fields get values. ID is given an empty variant and receives the next
  // AutoInc value, 5.
  ds.AppendRecord({TVariant(), TVariant("Evans"), TVariant("E5")});
  EXPECT_EQ(ds.RecordCount(), 5);
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Evans");
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 5);
}

}  // namespace
}  // namespace kerba::test
