// Refreshing and reopening a table: a reload that fails leaves the table
// closed, never open without records; a stream table reads its image again; a
// refresh never drops changes that have nowhere to go; a password set while
// the table is closed is the one its next open uses and its next save writes.
#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace kerba {
namespace {

using namespace kerba::testing;

class TableRefreshTest : public TScriptedUserTest {};

TEST_F(TableRefreshTest, AFileThatCannotBeReadAgainClosesTheTable) {
  MakeTableFile(folder / "t.d", 3);
  TKerbaTable table;
  table.SetTableName(folder / "t.d");
  table.Open();
  WriteBytes(folder / "t.d", {9, 0, 0, 0, 'Q', 1, 2, 3, 4});
  EXPECT_EQ(ErrorOf([&] { table.Refresh(); }), "Error opening table: Buffer structure corruption!");
  EXPECT_FALSE(table.Active());
  // Closed, not open without a store: editing is refused, not a crash.
  EXPECT_EQ(ErrorOf([&] { table.Append(); }), "Cannot perform this operation on a closed dataset");

  MakeTableFile(folder / "t.d", 2);
  table.Open();
  EXPECT_EQ(KolValues(table), (std::vector<int>{1, 2}));
}

TEST_F(TableRefreshTest, ACancelledPasswordPromptDuringARefreshClosesTheTable) {
  MakeTableFile(folder / "t.d", 2, "first");
  TKerbaTable table;
  table.SetTableName(folder / "t.d");
  table.SetPassword("first");
  table.Open();
  MakeTableFile(folder / "t.d", 2, "second");
  answers = {"<cancel>"};
  EXPECT_EQ(ErrorOf([&] { table.Refresh(); }), "Error opening table: Invalid password. Table cannot be open");
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(table.Active());
  EXPECT_EQ(ErrorOf([&] { table.Edit(); }), "Cannot perform this operation on a closed dataset");
}

TEST_F(TableRefreshTest, AStreamTableReadsItsImageAgainFromWhereItBegan) {
  MakeTableFile(folder / "t.d", 2);
  std::vector<uint8_t> bytes = {'p', 'r', 'e'};
  const std::vector<uint8_t> image = FileBytes(folder / "t.d");
  bytes.insert(bytes.end(), image.begin(), image.end());
  TMemoryStream stream(bytes);
  stream.SetPosition(3);
  TKerbaTable table;
  table.LoadingStream = &stream;
  table.SetLoadMode(lmStream);
  table.Open();
  table.Refresh();
  EXPECT_TRUE(table.Active());
  EXPECT_EQ(KolValues(table), (std::vector<int>{1, 2}));
  table.Refresh();
  EXPECT_EQ(KolValues(table), (std::vector<int>{1, 2}));
}

TEST_F(TableRefreshTest, ARefreshThatWouldDropUnsavedRecordsIsRefused) {
  // A table made from its definitions has no file to take the new records.
  TKerbaTable table;
  DefineFields(table);
  table.Open();
  AppendRow(table, "a", 1);
  AppendRow(table, "b", 2);
  EXPECT_EQ(ErrorOf([&] { table.Refresh(); }),
            "Table has unsaved changes that cannot be saved to its source; refresh is refused");
  EXPECT_TRUE(table.Active());
  EXPECT_TRUE(table.HasChanges());
  EXPECT_EQ(KolValues(table), (std::vector<int>{1, 2}));

  // Once the changes are accepted there is nothing to lose.
  table.CommitChanges();
  EXPECT_NO_THROW(table.Refresh());
  EXPECT_TRUE(table.Active());
}

TEST_F(TableRefreshTest, APasswordSetWhileClosedIsTheOneTheReopenedTableSavesWith) {
  TKerbaTable table;
  DefineFields(table);
  table.Open();
  table.Close();
  table.SetPassword("secret");
  table.Open();
  EXPECT_EQ(table.Password(), "secret");
  AppendRow(table, "a", 1);
  table.SaveToFile(folder / "p.d");
  const std::vector<uint8_t> saved = FileBytes(folder / "p.d");
  ASSERT_GT(saved.size(), 4u);
  EXPECT_EQ(saved[4], 'P');  // protected

  // It opens again only with that password.
  ForgetPasswords();
  TKerbaTable reread;
  reread.SetTableName(folder / "p.d");
  answers = {"<cancel>"};
  EXPECT_FALSE(ErrorOf([&] { reread.Open(); }).empty());
  reread.SetPassword("secret");
  reread.Open();
  EXPECT_EQ(KolValues(reread), (std::vector<int>{1}));
}

}  // namespace
}  // namespace kerba
