// Components end in any order: closing, destroying and the program's end leave
// no dangling reference and no leak (the sanitizers watch every case).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "ComponentTestSupport.h"

namespace kerba {
namespace {

using namespace kerba::testing;

// A database D with three tables in it: S reads a file and has unsaved
// changes, C is a clone of S, T reads another file. All are open.
class TLifetimeScene {
 public:
  enum TPart { D, S, C, T, kParts };

  explicit TLifetimeScene(const TScratchFolder& folder) {
    database_ = new TKerbaDatabase;
    database_->SetDatabasePath(folder.Path());
    for (int i = S; i < kParts; ++i) tables_[i] = std::make_unique<TKerbaTable>();
    Table(S).SetDatabase(database_);
    Table(S).SetTableName("s.d");
    Table(C).SetDatabase(database_);
    Table(C).SetCloneDS(&Table(S));
    Table(T).SetDatabase(database_);
    Table(T).SetTableName("t.d");
    Table(S).Open();
    Table(C).Open();
    Table(T).Open();
    AppendRow(Table(S), "new", 10);
  }
  ~TLifetimeScene() {
    for (int i = 0; i < kParts; ++i) End(static_cast<TPart>(i));
  }

  bool Alive(TPart part) const { return part == D ? database_ != nullptr : tables_[part] != nullptr; }
  TKerbaTable& Table(TPart part) { return *tables_[part]; }

  // Destroys one component (nothing when it is gone already).
  void End(TPart part) {
    if (part == D) {
      delete database_;
      database_ = nullptr;
    } else {
      tables_[part].reset();
    }
  }
  void Close(TPart part) {
    if (part == D)
      database_->CloseDatasets();
    else
      Table(part).Close();
  }
  // The session's part of the program's end: it destroys the databases still
  // registered with it, as it does when it is itself destroyed.
  void EndOfProgram() {
    EngineSession().DestroyDatabases();
    database_ = nullptr;
  }

  // What the survivors must show after the others are gone.
  void Check() {
    if (Alive(S) && Alive(C) && Table(C).Active()) {
      EXPECT_EQ(Table(C).Store(), Table(S).Store());
    }
    if (!Alive(S) && Alive(C)) {
      EXPECT_FALSE(Table(C).Active());
      EXPECT_EQ(Table(C).CloneDS(), nullptr);
    }
    for (TPart p : {S, C, T}) {
      if (!Alive(p)) continue;
      if (Alive(D)) {
        EXPECT_EQ(Table(p).Database(), database_);
      } else {
        EXPECT_EQ(Table(p).Database(), nullptr);
        EXPECT_FALSE(Table(p).Active());
      }
    }
    if (Alive(D)) {
      for (TKerbaDataset* d : database_->OpenDatasets()) EXPECT_TRUE(d->Active());
    }
  }

 private:
  TKerbaDatabase* database_ = nullptr;
  std::array<std::unique_ptr<TKerbaTable>, kParts> tables_;
};

class LifetimeTest : public TScriptedUserTest {
 protected:
  void SetUp() override {
    TScriptedUserTest::SetUp();
    MakeTableFile(folder / "s.d", 3);
    MakeTableFile(folder / "t.d", 2);
  }
  static std::string Describe(const std::array<int, 4>& order, int programEndsAfter) {
    static const char* names = "DSCT";
    std::string text;
    for (int i = 0; i < 4; ++i) {
      if (i == programEndsAfter) text += "[end] ";
      text += names[order[static_cast<size_t>(i)]];
      text += ' ';
    }
    return text;
  }
};

// Every order in which the four components can be destroyed, with the
// program's end (the session destroying the databases) before any of them,
// between any two, or not at all.
TEST_F(LifetimeTest, DestroyingInAnyOrderWithTheProgramEndAnywhere) {
  std::array<int, 4> order = {0, 1, 2, 3};
  do {
    for (int programEndsAfter = 0; programEndsAfter <= 4; ++programEndsAfter) {
      SCOPED_TRACE(Describe(order, programEndsAfter));
      TLifetimeScene scene(folder);
      for (int i = 0; i < 4; ++i) {
        if (i == programEndsAfter) {
          scene.EndOfProgram();
          EXPECT_TRUE(EngineSession().Databases().empty());
          scene.Check();
        }
        scene.End(static_cast<TLifetimeScene::TPart>(order[static_cast<size_t>(i)]));
        scene.Check();
      }
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

// Closing first, in any order (some closes are refused: a source with its
// clone open), then destroying in the reverse order.
TEST_F(LifetimeTest, ClosingInAnyOrderThenDestroying) {
  std::array<int, 4> order = {0, 1, 2, 3};
  do {
    SCOPED_TRACE(Describe(order, -1));
    TLifetimeScene scene(folder);
    for (int part : order) {
      try {
        scene.Close(static_cast<TLifetimeScene::TPart>(part));
      } catch (const EDatabaseError& error) {
        EXPECT_NE(std::string(error.Message).find(SClonesNotClosed), std::string::npos);
      }
      scene.Check();
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      scene.End(static_cast<TLifetimeScene::TPart>(*it));
      scene.Check();
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

// The real end of a program: two databases still exist (one with an open
// table whose unsaved changes are dropped), and the session destroys both
// when it is itself destroyed. The child process must end cleanly, with no
// leak reported.
TEST_F(LifetimeTest, AtTheProgramsEndTheSessionDestroysTheDatabasesStillInExistence) {
  const std::string path = folder.Path();
  EXPECT_EXIT(
      {
        auto* first = new TKerbaDatabase;
        first->SetDatabasePath(path);
        new TKerbaDatabase;
        static TKerbaTable table;  // ends before the session, as a window's member would
        table.SetDatabase(first);
        table.SetTableName("s.d");
        table.Open();
        AppendRow(table, "unsaved", 11);
        std::exit(EngineSession().Databases().size() >= 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kerba
