// Calls made in the wrong state: each gives its exact text (or nothing), and
// the dataset stays usable, without a crash, a leak or a sanitizer report.
#include <cctype>
#include <functional>

#include "dataset/DatasetFixture.h"
#include "dataset/KerbaBlobStream.h"
#include "framework/DB.h"

namespace kerba::test {
namespace {

// A dataset, and a clone of it whose records the source can delete away.
struct TScene {
  // The dataset starts from FourPeople() but is not opened here, so each case's setup decides
  // whether and how it is opened.
  TTestDataset ds{FourPeople()};
  // Stays unopened unless OpenBoth runs; the test body closes it in every case, so closing an
  // unopened clone must be harmless.
  TTestDataset clone;

  // The order matters: ds is opened before the clone is pointed at it and opened, since the clone
  // takes its records from ds.
  void OpenBoth() {
    ds.Open();
    clone.CloneSource = &ds;
    clone.Open();
  }
  // Looks up fields on ds only; cases that need the clone's fields call clone.FieldByName
  // directly.
  TField* Field(const char* name) { return ds.FieldByName(name); }
};

// One table row. Setup brings the scene into a state, action is the single call being measured,
// and message is the exact text ErrorOf must return, with "" for a call that must raise nothing.
struct Case {
  const char* name;
  std::function<void(TScene&)> setup;
  std::function<void(TScene&)> action;
  const char* message;
};

void Nothing(TScene&) {}
// Open and OpenClose are shared setups; OpenClose leaves ds closed after it has been open once.
void Open(TScene& s) { s.ds.Open(); }
void OpenClose(TScene& s) {
  s.ds.Open();
  s.ds.Close();
}
// The clone shows Smith, whom the source has deleted.
void CloneOfDeleted(TScene& s) {
  // ds deletes its current record, which the freshly opened clone is also showing.
  s.OpenBoth();
  s.ds.Delete();
}

// The two closed-dataset texts differ in wording, and each case expects exactly one of them, so
// they cannot be merged into one constant.
const char* const kClosed = "Cannot perform this operation on a closed dataset";
const char* const kNoStore = "Cannot do this operation on closed dataset";
const char* const kNotEditing = "Table is not in edit or insert mode";
const char* const kKeyList = "There are calc or BLOB fields in list of key fields";

// After each action the test body reopens, cancels and walks ds, so every case here is also a
// check that the dataset recovers from it.
const Case kCases[] = {
    // A dataset that was never opened.
    {"edit, never opened", Nothing, [](TScene& s) { s.ds.Edit(); }, kClosed},
    {"append, never opened", Nothing, [](TScene& s) { s.ds.Append(); }, kClosed},
    {"first, never opened", Nothing, [](TScene& s) { s.ds.First(); }, kClosed},
    {"record number, never opened", Nothing, [](TScene& s) { s.ds.RecNo(); }, kClosed},
    {"check open, never opened", Nothing, [](TScene& s) { s.ds.CheckOpen(); }, kNoStore},
    {"apply range, never opened", Nothing, [](TScene& s) { s.ds.ApplyRange(); }, kNoStore},
    {"cancel range, never opened", Nothing, [](TScene& s) { s.ds.CancelRange(); }, kNoStore},
    {"set range, never opened", Nothing, [](TScene& s) { s.ds.SetRange("a", "b"); }, ""},
    {"key values, never opened", Nothing, [](TScene& s) { s.ds.SetKeyValues(kbSearch, "a", "Name"); }, ""},
    {"find key, never opened", Nothing, [](TScene& s) { s.ds.FindKeyInView(0, true); }, ""},
    {"commit, never opened", Nothing, [](TScene& s) { s.ds.CommitChanges(); }, ""},
    {"cancel changes, never opened", Nothing, [](TScene& s) { s.ds.CancelChanges(); }, ""},
    {"save changes, never opened", Nothing, [](TScene& s) { s.ds.SaveChanges(); }, ""},
    {"refresh, never opened", Nothing, [](TScene& s) { s.ds.Refresh(); }, kClosed},
    // A dataset that was open and is closed: the store is kept, the fields are not.
    {"field, closed", OpenClose, [](TScene& s) { s.ds.FieldByName("Name"); }, "Field 'Name' not found"},
    {"set record number, closed", OpenClose, [](TScene& s) { s.ds.SetRecNo(2); }, kClosed},
    {"update status, closed", OpenClose, [](TScene& s) { s.ds.UpdateStatus(); }, kClosed},
    {"apply range, closed", OpenClose, [](TScene& s) { s.ds.ApplyRange(); }, ""},
    {"post, closed", OpenClose, [](TScene& s) { s.ds.Post(); }, "Dataset not in edit or insert mode"},
    {"delete, closed", OpenClose, [](TScene& s) { s.ds.Delete(); }, kClosed},
    // Browse instead of edit.
    {"set a value, browse", Open, [](TScene& s) { s.Field("Name")->SetAsString("x"); }, kNotEditing},
    {"clear a value, browse", Open, [](TScene& s) { s.Field("Qty")->Clear(); }, kNotEditing},
    {"post, browse", Open, [](TScene& s) { s.ds.Post(); }, "Dataset not in edit or insert mode"},
    {"write a BLOB, browse", Open, [](TScene& s) { s.ds.CreateBlobStream(s.Field("Photo"), bmWrite); }, kNotEditing},
    {"set a BLOB, browse", Open, [](TScene& s) { s.Field("Photo")->SetAsString("x"); }, kNotEditing},
    {"cancel, browse", Open, [](TScene& s) { s.ds.Cancel(); }, ""},
    {"a foreign bookmark", Open,
     [](TScene& s) { s.ds.GotoBookmark(TBookmark(TKerbaDataset::kBookmarkSize, '\x5A')); }, "Record not found"},
    {"a short bookmark", Open, [](TScene& s) { s.ds.GotoBookmark(TBookmark("xy")); }, "Record not found"},
    // A record that is deleted or gone.
    {"edit a deleted record", CloneOfDeleted, [](TScene& s) { s.clone.Edit(); }, "Operation aborted"},
    {"delete a deleted record", CloneOfDeleted, [](TScene& s) { s.clone.Delete(); },
     "Error deleting record: Record has been deleted"},
    {"post to a record deleted meanwhile",
     [](TScene& s) {
       s.OpenBoth();
       // The clone is put in edit and its buffer changed before ds deletes the record, so Post
       // meets the deletion with a modified record pending.
       s.clone.Edit();
       s.clone.FieldByName("Qty")->SetAsInteger(1);
       s.ds.Delete();
     },
     [](TScene& s) { s.clone.Post(); }, "Error saving record: Record has been deleted"},
    {"edit a discarded record",
     [](TScene& s) {
       CloneOfDeleted(s);
       // CommitChanges on the source goes one step past CloneOfDeleted; editing in the clone still
       // gives the same "Operation aborted" text.
       s.ds.CommitChanges();
     },
     [](TScene& s) { s.clone.Edit(); }, "Operation aborted"},
    {"read a discarded record",
     [](TScene& s) {
       CloneOfDeleted(s);
       s.ds.CommitChanges();
       // The clone moves to its first record after the commit; the action then reads a field,
       // opens a BLOB stream for reading and asks the update status, all of which must raise
       // nothing.
       s.clone.First();
     },
     [](TScene& s) {
       s.clone.FieldByName("Name")->AsString();
       s.clone.CreateBlobStream(s.clone.FieldByName("Photo"), bmRead);
       s.clone.UpdateStatus();
     },
     ""},
    // Key lists that name what cannot be a key.
    {"index on a BLOB", Open, [](TScene& s) { s.ds.SetIndexFieldNames("Name;Photo"); }, kKeyList},
    {"range on a memo", Open, [](TScene& s) { s.ds.SetRangeFieldNames("Notes"); }, kKeyList},
    {"search on a BLOB", Open, [](TScene& s) { s.ds.SetKeyValues(kbSearch, "x", "Photo"); }, kKeyList},
    {"range on a missing field", Open, [](TScene& s) { s.ds.SetRangeFieldNames("Qty;Nope"); },
     "Field 'Nope' not found"},
    {"index on a calculated field",
     [](TScene& s) {
       // Persistent fields are added before Open, so only Name, Qty and Twice exist; Name gets a
       // string field and Qty an integer field.
       for (const char* name : {"Name", "Qty"}) {
         auto field = CreateFieldOfType(std::string(name) == "Name" ? ftString : ftInteger);
         field->SetFieldName(name);
         s.ds.Fields().Add(std::move(field));
       }
       // A calculated field cannot be a key, so naming Twice as the index must give the key-list
       // text.
       auto calc = std::make_unique<TIntegerField>();
       calc->SetFieldName("Twice");
       calc->SetFieldKind(fkCalculated);
       s.ds.Fields().Add(std::move(calc));
       s.ds.Open();
     },
     [](TScene& s) { s.ds.SetIndexFieldNames("Twice"); }, kKeyList},
    // An empty dataset.
    {"delete, empty",
     [](TScene& s) {
       // PeopleImage({}) keeps the people layout with no rows, replacing the four people before
       // Open.
       s.ds.Image = PeopleImage({});
       s.ds.Open();
     },
     [](TScene& s) { s.ds.Delete(); }, "Cannot perform this operation on an empty dataset"},
    {"record number, empty",
     [](TScene& s) {
       s.ds.Image = PeopleImage({});
       s.ds.Open();
     },
     [](TScene& s) {
       // On an empty dataset both a record number past the end and zero must pass without an
       // error.
       s.ds.SetRecNo(5);
       s.ds.SetRecNo(0);
     },
     ""},
    // Read-only.
    {"delete, read-only",
     [](TScene& s) {
       s.ds.Open();
       // Read-only is switched on after opening, so Delete is refused on a dataset that is already
       // open.
       s.ds.SetReadOnly(true);
     },
     [](TScene& s) { s.ds.Delete(); }, "Read-only record cannot be deleted"},
};

class WrongStateTest : public DatasetTest, public ::testing::WithParamInterface<Case> {};

TEST_P(WrongStateTest, GivesItsTextAndLeavesTheDatasetUsable) {
  const Case& c = GetParam();
  // A fresh scene per case, so nothing one case leaves behind reaches the next.
  TScene scene;
  c.setup(scene);
  EXPECT_EQ(ErrorOf([&] { c.action(scene); }), c.message);
  // Whatever happened, the dataset can still be opened, walked and closed.
  scene.clone.Close();
  // Some setups never open ds or leave it closed; if reopening throws, the case fails here.
  if (!scene.ds.Active()) scene.ds.Open();
  // Drops any edit or insert a case left pending, so walking with Next below does not try to post
  // it.
  if (scene.ds.State() != dsBrowse) scene.ds.Cancel();
  // Reads the first field of every record, so each record buffer is touched after the failure.
  for (scene.ds.First(); !scene.ds.Eof(); scene.ds.Next()) scene.ds.Fields()[0]->AsString();
  scene.ds.Close();
}

// Each test is named after its case, with every character that is not a letter or digit turned
// into an underscore: "edit, never opened" becomes "edit__never_opened".
INSTANTIATE_TEST_SUITE_P(Sequences, WrongStateTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           // The cast to unsigned char keeps bytes above 127 from reaching isalnum
                           // as negative values, which it does not accept.
                           for (const char* p = info.param.name; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

}  // namespace
}  // namespace kerba::test
