// Clones: tables that share the record store of another dataset.
#include <gtest/gtest.h>

#include <algorithm>

#include "ComponentTestSupport.h"

namespace kerba {
namespace {

using namespace kerba::testing;

class CloneTest : public TScriptedUserTest {
 protected:
  // The clone gets no table name, only `SetCloneDS`, so its load mode becomes clone while the
  // source reads the three-record file through `db`.
  void SetUp() override {
    TScriptedUserTest::SetUp();
    MakeTableFile(folder / "t.d", 3);
    db.SetDatabasePath(folder.Path());
    source.SetName("Source");
    source.SetDatabase(&db);
    source.SetTableName("t.d");
    clone.SetName("Clone");
    clone.SetDatabase(&db);
    clone.SetCloneDS(&source);
  }

  // Reports whether `db` lists the dataset as holding changes.
  bool Changed(TKerbaDataset* dataset) const {
    const auto& list = db.ChangedDatasets();
    return std::find(list.begin(), list.end(), dataset) != list.end();
  }

  TKerbaDatabase db;
  TKerbaTable source;
  TKerbaTable clone;
};

TEST_F(CloneTest, ACloneSharesTheRecordsOfItsSource) {
  EXPECT_EQ(clone.LoadMode(), lmClone);
  source.Open();
  clone.Open();
  // The clone opens onto the same store pointer as its source; `CloneCount` counts clones that are
  // open.
  EXPECT_EQ(clone.Store(), source.Store());
  EXPECT_EQ(source.CloneCount(), 1);
  EXPECT_EQ(KolValues(clone), (std::vector<int>{1, 2, 3}));
  clone.Close();  // closing the clone leaves the source open
  EXPECT_TRUE(source.Active());
  EXPECT_EQ(source.CloneCount(), 0);
  EXPECT_EQ(clone.Store(), nullptr);
}

TEST_F(CloneTest, TheSourceRefusesToCloseWhileACloneIsOpen) {
  source.Open();
  clone.Open();
  EXPECT_EQ(ErrorOf([&] { source.Close(); }),
            "Source: Cloned tables are not closed before source dataset is closed!");
  EXPECT_TRUE(source.Active());
  EXPECT_TRUE(clone.Active());
  // Nor can a clone of the clone be left behind.
  TKerbaTable second;
  // A clone of the clone also counts against the clone, and it ends up on the root source's store.
  second.SetCloneDS(&clone);
  second.Open();
  EXPECT_NE(ErrorOf([&] { clone.Close(); }), "");
  EXPECT_TRUE(clone.Active());
  EXPECT_EQ(second.Store(), source.Store());
  second.Close();
  clone.Close();
  source.Close();
}

TEST_F(CloneTest, CloneDSSettingsKeepTheLoadModeInStep) {
  clone.SetCloneDS(nullptr);
  EXPECT_EQ(clone.LoadMode(), lmClear);
  clone.SetCloneDS(&source);
  EXPECT_EQ(clone.LoadMode(), lmClone);
  // A table name wins over `CloneDS`, and clearing `CloneDS` selects `lmClear`.
  clone.SetTableName("x.d");  // a name selects the file, whatever CloneDS says
  EXPECT_EQ(clone.LoadMode(), lmFile);
}

TEST_F(CloneTest, AnOpenCloneGivenAnotherSourceClosesAndLeavesTheOldOne) {
  MakeTableFile(folder / "u.d", 1);
  TKerbaTable other;
  other.SetTableName(folder / "u.d");
  source.Open();
  other.Open();
  clone.Open();
  // Giving an open clone another source closes it and releases the old source, so `source.Close()`
  // no longer fails.
  clone.SetCloneDS(&other);
  EXPECT_FALSE(clone.Active());
  EXPECT_EQ(source.CloneCount(), 0);
  source.Close();  // no longer held by the clone
  clone.Open();
  EXPECT_EQ(KolValues(clone), (std::vector<int>{1}));
  EXPECT_EQ(other.CloneCount(), 1);
}

TEST_F(CloneTest, SavingThroughACloneWritesTheSourceFileAndShowsTheChangeInTheSource) {
  source.Open();
  clone.Open();
  AppendRow(clone, "r4", 4);
  // Saving through the clone writes the source's file, as the reread shows.
  clone.SaveChanges();
  EXPECT_EQ(source.RecordCount(), 4);
  TKerbaTable reread;
  reread.SetTableName(folder / "t.d");
  reread.Open();
  EXPECT_EQ(KolValues(reread), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(CloneTest, CommittingOrCancellingThroughACloneClearsTheSourceFromTheChangedList) {
  source.Open();
  clone.Open();
  source.Edit();
  source.FieldByName("Kol")->SetAsInteger(100);
  source.Post();
  AppendRow(clone, "r4", 4);
  EXPECT_TRUE(Changed(&source));
  EXPECT_TRUE(Changed(&clone));
  // Committing through the clone clears both the source and the clone from `db`'s changed list.
  clone.CommitChanges();
  EXPECT_FALSE(Changed(&source));
  EXPECT_FALSE(Changed(&clone));
  EXPECT_EQ(source.RecordCount(), 4);

  // A delete accepted through the clone is gone for good: the source must not
  // keep showing the dropped record.
  clone.First();
  clone.Delete();
  clone.CommitChanges();
  EXPECT_EQ(source.RecordCount(), 3);
  EXPECT_EQ(KolValues(source).size(), 3u);
}

TEST_F(CloneTest, DestroyingTheSourceClosesItsClonesAndTheyForgetIt) {
  auto owned = std::make_unique<TKerbaTable>();
  owned->SetTableName(folder / "t.d");
  owned->Open();
  TKerbaTable first;
  first.SetCloneDS(owned.get());
  first.Open();
  TKerbaTable second;  // a clone of the clone
  second.SetCloneDS(&first);
  second.Open();
  // Destroying the source closes its direct clone and clears that clone's `CloneDS`, making it
  // `lmClear`. The clone of the clone is closed but still points at `first`, so opening it fails
  // while `first` is inactive.
  owned.reset();
  EXPECT_FALSE(first.Active());
  EXPECT_EQ(first.CloneDS(), nullptr);
  EXPECT_EQ(first.LoadMode(), lmClear);
  EXPECT_FALSE(second.Active());
  EXPECT_EQ(second.CloneDS(), &first);
  EXPECT_EQ(ErrorOf([&] { second.Open(); }), "Cloned table is not active!");
}

}  // namespace
}  // namespace kerba
