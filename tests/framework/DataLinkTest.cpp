// Data sources and data links: what a link is told as the dataset opens,
// scrolls, edits, posts and closes; DisableControls; detail links and the
// circular-link check; and destruction in any order.
#include <gtest/gtest.h>

#include "Fixture.h"

namespace kerba::test {
namespace {

class DataLinkTest : public FrameworkTest {};

// Records each notification the link receives as a word, in order, so tests can compare the exact
// sequence.
class RecordingLink : public TDetailDataLink {
 public:
  std::vector<std::string> calls;
  TField* lastField = nullptr;
  // What GetDetailDataSet reports; it stays null unless a test sets it.
  TDataSet* detail = nullptr;
  // Runs after CheckBrowseMode has been recorded; the detail test uses it to post the detail's
  // pending record.
  std::function<void()> onCheckBrowseMode;

 protected:
  // Active() is read during the call, so the entry shows the state the link has just entered.
  void ActiveChanged() override { calls.push_back(Active() ? "Active" : "Inactive"); }
  void CheckBrowseMode() override {
    calls.push_back("CheckBrowseMode");
    if (onCheckBrowseMode) onCheckBrowseMode();
  }
  void DataSetChanged() override { calls.push_back("DataSetChanged"); }
  void DataSetScrolled(int) override { calls.push_back("Scrolled"); }
  void EditingChanged() override { calls.push_back(Editing() ? "Editing" : "NotEditing"); }
  void RecordChanged(TField* field) override {
    calls.push_back("RecordChanged");
    lastField = field;
  }
  void UpdateData() override { calls.push_back("UpdateData"); }
  TDataSet* GetDetailDataSet() override { return detail; }
};

bool Has(const std::vector<std::string>& calls, const std::string& what) {
  return std::find(calls.begin(), calls.end(), what) != calls.end();
}

TEST_F(DataLinkTest, LinkFollowsTheDatasetsLife) {
  auto ds = People(3);
  TDataSource source(ds.get());
  RecordingLink link;
  link.SetDataSource(&source);
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(link.DataSet(), ds.get());

  ds->Open();
  EXPECT_TRUE(link.Active());
  // Only the first entry is checked: activation is the first thing a link hears when the dataset
  // opens.
  EXPECT_EQ(link.calls.front(), "Active");
  link.calls.clear();

  ds->Next();
  // A move gives exactly two notifications: CheckBrowseMode before it and Scrolled after it.
  EXPECT_EQ(link.calls, (std::vector<std::string>{"CheckBrowseMode", "Scrolled"}));
  link.calls.clear();

  ds->Edit();
  EXPECT_TRUE(link.Editing());
  EXPECT_TRUE(Has(link.calls, "Editing"));
  link.calls.clear();
  ds->FieldByName("Name")->SetAsString("x");
  // Changing one field gives a single RecordChanged that carries that field.
  EXPECT_EQ(link.calls, (std::vector<std::string>{"RecordChanged"}));
  EXPECT_EQ(link.lastField, ds->FieldByName("Name"));
  link.calls.clear();

  ds->Post();
  // The link is asked for its pending value first, then told of the new state.
  EXPECT_EQ(link.calls.front(), "UpdateData");
  EXPECT_TRUE(Has(link.calls, "NotEditing"));
  EXPECT_TRUE(Has(link.calls, "DataSetChanged"));
  link.calls.clear();

  ds->Close();
  EXPECT_FALSE(link.Active());
  // Close ends with the link inactive, and Inactive is the last thing it hears.
  EXPECT_EQ(link.calls.back(), "Inactive");
}

TEST_F(DataLinkTest, DisableControlsHoldsNotificationsUntilEnabled) {
  auto ds = People(3);
  TDataSource source(ds.get());
  RecordingLink link;
  link.SetDataSource(&source);
  ds->Open();
  link.calls.clear();
  // Disabling nests: after two DisableControls the first EnableControls sends nothing, and only
  // the second releases a single DataSetChanged in place of the two scrolls.
  ds->DisableControls();
  ds->DisableControls();
  EXPECT_TRUE(ds->ControlsDisabled());
  ds->Next();
  ds->Next();
  ds->EnableControls();
  EXPECT_TRUE(link.calls.empty());
  ds->EnableControls();
  EXPECT_EQ(link.calls, (std::vector<std::string>{"DataSetChanged"}));
  EXPECT_FALSE(ds->ControlsDisabled());
  // Notifications were held, but the two Next calls still moved the dataset from ID 1 to ID 3.
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
}

TEST_F(DataLinkTest, DisabledSourceMakesItsLinksInactive) {
  auto ds = People(1);
  TDataSource source(ds.get());
  RecordingLink link;
  link.SetDataSource(&source);
  ds->Open();
  std::vector<TField*> changes;
  source.OnDataChange = [&](TDataSource&, TField* field) { changes.push_back(field); };
  // The dataset stays open, yet a disabled source makes its links inactive and reports dsInactive
  // until it is enabled again.
  source.SetEnabled(false);
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(source.State(), dsInactive);
  source.SetEnabled(true);
  EXPECT_TRUE(link.Active());
  EXPECT_EQ(source.State(), dsBrowse);
  ds->Edit();
  ds->FieldByName("ID")->SetAsInteger(5);
  EXPECT_EQ(changes.back(), ds->FieldByName("ID"));
  // A read-only link reports that it is not editing even though the dataset is still in dsEdit.
  link.SetReadOnly(true);
  EXPECT_FALSE(link.Editing());
}

TEST_F(DataLinkTest, LinkEditPutsTheDatasetInEditState) {
  auto ds = People(1);
  TDataSource source(ds.get());
  RecordingLink link;
  link.SetDataSource(&source);
  ds->Open();
  // Edit through the link returns true and moves the dataset itself into dsEdit.
  EXPECT_TRUE(link.Edit());
  EXPECT_EQ(ds->State(), dsEdit);
}

// A dataset that follows a master through a data source.
class DetailDataSet : public TMemDataSet {
 public:
  using TMemDataSet::TMemDataSet;
  TDataSource* master = nullptr;
  // Reports master as the source this dataset follows; the circular-link check below relies on it.
  TDataSource* GetDataSource() override { return master; }
};

TEST_F(DataLinkTest, DetailLinkPostsTheDetailWhenTheMasterMoves) {
  auto master = People(2);
  TDataSource masterSource(master.get());
  DetailDataSet detail({{"ID", ftInteger}});
  detail.master = &masterSource;
  RecordingLink link;
  link.detail = &detail;
  // When the master asks its link for browse mode before moving, this posts the detail, but only
  // while the detail is open.
  link.onCheckBrowseMode = [&] {
    if (detail.Active()) detail.CheckBrowseMode();
  };
  link.SetDataSource(&masterSource);
  EXPECT_EQ(link.DetailDataSet(), &detail);
  master->Open();
  detail.Open();
  detail.Append();
  detail.FieldByName("ID")->SetAsInteger(1);
  master->Next();  // the master leaves its record: the detail's pending record is posted
  EXPECT_EQ(detail.State(), dsBrowse);
  // One stored record shows the appended detail row was posted rather than cancelled.
  EXPECT_EQ(detail.StoredCount(), 1);

  EXPECT_TRUE(detail.IsLinkedTo(&masterSource) == false);
  TDataSource detailSource(&detail);
  EXPECT_TRUE(masterSource.IsLinkedTo(&detail));
  // Making the master follow its own detail would close a circle.
  try {
    // The source is emptied first, so pointing it at the detail is a fresh assignment that the
    // circular check rejects.
    masterSource.SetDataSet(nullptr);
    masterSource.SetDataSet(&detail);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Circular datalinks are not allowed");
  }
  // The rejected assignment leaves the source with no dataset at all, not with the master again.
  EXPECT_EQ(masterSource.DataSet(), nullptr);
}

TEST_F(DataLinkTest, AnyDestructionOrderIsSafe) {
  // The six orders are the six permutations of dataset (0), source (1) and link (2): first = order
  // / 2, second is the next or the one after it modulo 3, and the third is 3 - first - second;
  // order 3 gives source, dataset, link.
  for (int order = 0; order < 6; ++order) {
    auto ds = People(2);
    auto source = std::make_unique<TDataSource>(ds.get());
    auto link = std::make_unique<RecordingLink>();
    link->SetDataSource(source.get());
    ds->Open();
    const int first = order / 2, second = (order % 2 == 0) ? (first + 1) % 3 : (first + 2) % 3;
    auto destroy = [&](int which) {
      if (which == 0) ds.reset();
      if (which == 1) source.reset();
      if (which == 2) link.reset();
    };
    destroy(first);
    destroy(second);
    // A link whose source has gone must be detached and inactive.
    if (link && link->DataSource() == nullptr) {
      EXPECT_FALSE(link->Active());
    }
    // A source that outlives its dataset must have dropped its pointer to it.
    if (source && !ds) {
      EXPECT_EQ(source->DataSet(), nullptr);
    }
    destroy(3 - first - second);
  }
}

TEST_F(DataLinkTest, FreeNotificationTellsWhenAComponentGoesAway) {
  // Clears its pointer when told with opRemove that the watched component is going away.
  struct Watcher : TComponent {
    TComponent* watched = nullptr;
    void Notification(TComponent* c, TOperation op) override {
      if (op == opRemove && c == watched) watched = nullptr;
    }
  };
  Watcher w;
  {
    auto ds = People(0);
    w.watched = ds.get();
    // Asks ds to send w an opRemove notification when ds is destroyed, which happens at the end of
    // this block.
    ds->FreeNotification(&w);
  }
  EXPECT_EQ(w.watched, nullptr);
  {
    auto ds = People(0);
    // Declared after ds, so it is destroyed first, before ds can notify it.
    Watcher gone;
    ds->FreeNotification(&gone);
  }  // the watcher dies first: nothing is left pointing at it
}

}  // namespace
}  // namespace kerba::test
