// The database component: its folder, its lists of open and changed datasets,
// closing them, and its place in the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ComponentTestSupport.h"

namespace kerba {
namespace {

using namespace kerba::testing;

TEST(DatabasePath, EndsWithTheSeparatorWhenNotEmpty) {
  // The separator added is the system's ("/", or "\\" on Windows).
  const std::string added(1, PathDelimiter());
  const struct {
    std::string given;
    std::string read;
  } cases[] = {{"", ""}, {"/a/Table", "/a/Table" + added}, {"/a/Table/", "/a/Table/"}, {"rel", "rel" + added},
               {"/", "/"}};
  for (const auto& c : cases) {
    TKerbaDatabase db;
    db.SetDatabasePath(c.given);
    EXPECT_EQ(db.DatabasePath(), c.read) << c.given;
    db.SetDatabasePath(db.DatabasePath());  // its own value: nothing changes
    EXPECT_EQ(db.DatabasePath(), c.read) << c.given;
  }
  TKerbaDatabase db;
  EXPECT_EQ(db.DateFormat, "mm/dd/yyyy");
}

class DatabaseTest : public TScriptedUserTest {
 protected:
  void SetUp() override {
    TScriptedUserTest::SetUp();
    db.SetDatabasePath(folder.Path());
    for (const char* name : {"a.d", "b.d", "c.d"}) MakeTableFile(folder / name, 2);
  }
  void Attach(TKerbaTable& table, const std::string& name) {
    table.SetName(name);
    table.SetDatabase(&db);
    table.SetTableName(name + ".d");
  }
  static bool Holds(const std::vector<TKerbaDataset*>& list, TKerbaDataset* dataset) {
    return std::count(list.begin(), list.end(), dataset) == 1;
  }

  TKerbaDatabase db;
};

TEST_F(DatabaseTest, KnowsWhichDatasetsAreOpenAndWhichHoldChanges) {
  TKerbaTable a, b;
  Attach(a, "a");
  Attach(b, "b");
  a.Open();
  b.Open();
  EXPECT_EQ(db.OpenDatasets(), (std::vector<TKerbaDataset*>{&a, &b}));
  db.RegisterOpenDataset(&a);  // at most once
  EXPECT_EQ(db.OpenDatasets().size(), 2u);
  EXPECT_TRUE(db.ChangedDatasets().empty());

  a.Edit();
  EXPECT_TRUE(Holds(db.ChangedDatasets(), &a));
  a.Cancel();  // the count of changes is back to zero
  EXPECT_TRUE(db.ChangedDatasets().empty());
  AppendRow(a, "x", 9);
  AppendRow(b, "y", 9);
  EXPECT_EQ(db.ChangedDatasets().size(), 2u);
  a.CommitChanges();
  EXPECT_EQ(db.ChangedDatasets(), std::vector<TKerbaDataset*>{&b});
  b.Close();
  EXPECT_TRUE(db.ChangedDatasets().empty());
  EXPECT_EQ(db.OpenDatasets(), std::vector<TKerbaDataset*>{&a});
}

TEST_F(DatabaseTest, ADestroyedDatasetLeavesBothLists) {
  auto table = std::make_unique<TKerbaTable>();
  Attach(*table, "a");
  table->Open();
  AppendRow(*table, "x", 9);
  TKerbaDataset* gone = table.get();
  db.RegisterChangedDataset(gone);
  table.reset();
  EXPECT_FALSE(Holds(db.OpenDatasets(), gone));
  EXPECT_FALSE(Holds(db.ChangedDatasets(), gone));
}

TEST_F(DatabaseTest, CloseDatasetsClosesTheLastOpenedFirst) {
  TKerbaTable a, b, clone;
  Attach(a, "a");
  Attach(b, "b");
  clone.SetName("clone");
  clone.SetDatabase(&db);
  clone.SetCloneDS(&a);
  std::vector<std::string> closed;
  for (TKerbaTable* t : {&a, &b, &clone}) t->AfterClose = [&closed](TDataSet& d) { closed.push_back(d.Name()); };
  a.Open();
  b.Open();
  clone.Open();  // opened after its source, so closed before it
  db.CloseDatasets();
  EXPECT_EQ(closed, (std::vector<std::string>{"clone", "b", "a"}));
  EXPECT_TRUE(db.OpenDatasets().empty());
  for (TKerbaTable* t : {&a, &b, &clone}) EXPECT_FALSE(t->Active());
}

TEST_F(DatabaseTest, ADatasetThatRefusesToCloseDoesNotKeepTheOthersOpen) {
  TKerbaTable a, b;
  Attach(a, "a");
  Attach(b, "b");
  TKerbaTable outsider;  // a clone of a, in no database
  a.Open();
  b.Open();
  outsider.SetCloneDS(&a);
  outsider.Open();
  EXPECT_EQ(ErrorOf([&] { db.CloseDatasets(); }), "a: " + std::string(SClonesNotClosed));
  EXPECT_TRUE(a.Active());
  EXPECT_FALSE(b.Active());
  EXPECT_TRUE(db.OpenDatasets().empty());
}

TEST_F(DatabaseTest, DestroyingTheDatabaseClosesItsTablesAndTheyForgetIt) {
  auto owned = std::make_unique<TKerbaDatabase>();
  owned->SetDatabasePath(folder.Path());
  TKerbaTable a, outsider;
  a.SetDatabase(owned.get());
  a.SetTableName("a.d");
  a.Open();
  outsider.SetCloneDS(&a);  // even a clone in no database does not keep a open
  outsider.Open();
  owned.reset();
  EXPECT_FALSE(a.Active());
  EXPECT_FALSE(outsider.Active());
  EXPECT_EQ(a.Database(), nullptr);
  EXPECT_EQ(a.TableName(), "a.d");
  EXPECT_EQ(ErrorOf([&] { a.Open(); }), "Error opening file a.d");
}

// A dataset that is no table component: it reads a table image from memory,
// or shares the records of Source.
class TPlainDataset : public TKerbaDataset {
 public:
  ~TPlainDataset() override {
    Destroying();
    Close();
  }

  std::vector<uint8_t> Image;
  TKerbaDataset* Source = nullptr;

 protected:
  void InternalLoad() override {
    if (Source != nullptr)
      Source->AttachClone(this);
    else
      LoadFromStream(std::make_unique<TMemoryStream>(Image));
  }
  void InternalSave() override {}
  void InternalClose() override {
    TKerbaDataset::InternalClose();
    if (Source != nullptr) Source->DetachClone(this);
  }
  void CloneSourceDestroyed(TKerbaDataset*) override { Source = nullptr; }
};

TEST_F(DatabaseTest, ADatasetThatCannotCloseStillForgetsADestroyedDatabase) {
  auto database = std::make_unique<TKerbaDatabase>();
  TPlainDataset source;
  source.Image = FileBytes(folder / "a.d");
  source.SetDatabase(database.get());
  source.Open();
  TKerbaTable tableClone;
  tableClone.SetCloneDS(&source);
  tableClone.Open();
  TPlainDataset plainClone;  // no table: nothing closes it for its source
  plainClone.Source = &source;
  plainClone.Open();
  ASSERT_EQ(source.CloneCount(), 2);

  database.reset();
  EXPECT_FALSE(tableClone.Active());
  EXPECT_TRUE(plainClone.Active());
  // The source stays open for its clone, without the database it named; the
  // refusal is shown, not raised out of the database's destruction.
  EXPECT_TRUE(source.Active());
  EXPECT_EQ(source.Database(), nullptr);
  ASSERT_FALSE(messages.empty());
  for (const std::string& message : messages) EXPECT_EQ(message, SClonesNotClosed);

  plainClone.Close();
  source.Close();
  EXPECT_FALSE(source.Active());
}

TEST_F(DatabaseTest, EveryDatabaseIsKnownToTheSessionFromCreationToDestruction) {
  const std::vector<TKerbaDatabase*>& all = EngineSession().Databases();
  const size_t before = all.size();
  auto second = std::make_unique<TKerbaDatabase>();
  TKerbaDatabase third;
  ASSERT_EQ(all.size(), before + 2);
  EXPECT_EQ(all[before], second.get());
  EXPECT_EQ(all[before + 1], &third);
  second.reset();
  EXPECT_EQ(all.size(), before + 1);
  EXPECT_EQ(all.back(), &third);
}

TEST_F(DatabaseTest, TheSessionsEndDestroysOnlyTheDatabasesMadeByNew) {
  auto* made = new TKerbaDatabase;
  made->SetDatabasePath(folder.Path());
  TKerbaTable a, b;
  a.SetDatabase(made);
  a.SetTableName("a.d");
  a.Open();
  Attach(b, "b");
  b.Open();
  EngineSession().DestroyDatabases();  // deletes `made`; LeakSanitizer would tell otherwise
  EXPECT_EQ(a.Database(), nullptr);
  EXPECT_FALSE(a.Active());
  // The fixture's own database is a member: it stays, with its open table.
  EXPECT_EQ(EngineSession().Databases(), std::vector<TKerbaDatabase*>{&db});
  EXPECT_TRUE(b.Active());
  EXPECT_EQ(b.Database(), &db);
}

TEST(DatabaseStorage, OnlyADatabaseMadeByNewMayBeDeletedByTheSession) {
  TKerbaDatabase onStack;
  EXPECT_FALSE(onStack.HeapAllocated());
  auto onHeap = std::make_unique<TKerbaDatabase>();
  EXPECT_TRUE(onHeap->HeapAllocated());
  struct THolder {
    int before = 0;
    TKerbaDatabase inside;
  };
  auto holder = std::make_unique<THolder>();
  EXPECT_FALSE(holder->inside.HeapAllocated());
  struct TDerived : TKerbaDatabase {
    int extra = 1;
  };
  auto derived = std::make_unique<TDerived>();
  EXPECT_TRUE(derived->HeapAllocated());
}

}  // namespace
}  // namespace kerba
