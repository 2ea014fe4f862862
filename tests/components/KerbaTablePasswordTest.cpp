// Protected tables through the table component: the table's own password, the
// session's remembered ones, the scripted user, changing and removing a
// password, and reading what a damaged table still holds (partial open).
#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace kerba {
namespace {

using namespace kerba::testing;

const std::string kSecret = "s3cr\xE5t";  // with a Cyrillic letter in code page 1251

class TablePasswordTest : public TScriptedUserTest {
 protected:
  // Opens the table file with the given password property; the error text or "".
  std::string OpenWith(TKerbaTable& table, const std::string& file, const std::string& password = {}) {
    table.SetTableName(folder / file);
    if (!password.empty()) table.SetPassword(password);
    return ErrorOf([&] { table.Open(); });
  }
  char ImageType(const std::string& file) { return static_cast<char>(FileBytes(folder / file).at(4)); }
  bool Remembered(const std::string& password) {
    for (const std::string& p : EngineSession().Passwords())
      if (p == password) return true;
    return false;
  }
  // No text the user or a caller could see holds the password.
  void ExpectNoTraceOf(const std::string& password, const std::string& error = {}) {
    for (const std::string& m : messages) EXPECT_EQ(m.find(password), std::string::npos) << m;
    EXPECT_EQ(error.find(password), std::string::npos) << error;
  }
};

TEST_F(TablePasswordTest, TheTablesOwnPasswordOpensItAndIsRememberedForTheNextTable) {
  MakeTableFile(folder / "a.d", 2, kSecret);
  MakeTableFile(folder / "b.d", 1, kSecret);
  EXPECT_EQ(ImageType("a.d"), 'P');
  TKerbaTable a;
  EXPECT_EQ(OpenWith(a, "a.d", kSecret), "");
  EXPECT_EQ(KolValues(a), (std::vector<int>{1, 2}));
  TKerbaTable b;
  EXPECT_EQ(OpenWith(b, "b.d"), "");
  EXPECT_EQ(b.Password(), kSecret);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(messages.empty());
}

TEST_F(TablePasswordTest, TwoWrongAnswersAndTheRightOne) {
  MakeTableFile(folder / "a.d", 2, kSecret);
  answers = {"one", "two", kSecret};
  TKerbaTable table;
  EXPECT_EQ(OpenWith(table, "a.d"), "");
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(askedFor, "a.d");
  EXPECT_EQ(messages, (std::vector<std::string>(2, SPasswordInvalidTryAgain)));
  EXPECT_TRUE(Remembered(kSecret));
  EXPECT_EQ(table.Password(), kSecret);
  table.Close();
  EXPECT_EQ(table.Password(), kSecret);  // kept as the table's own once read
  ExpectNoTraceOf(kSecret);
}

TEST_F(TablePasswordTest, ThreeWrongAnswersOrACancelLeaveTheTableClosed) {
  MakeTableFile(folder / "a.d", 2, kSecret);
  answers = {"one", "two", "three", kSecret};
  TKerbaTable table;
  table.SetName("Tbl");
  const std::string error = OpenWith(table, "a.d");
  EXPECT_EQ(error, "Tbl: Error opening table: Invalid password. Table cannot be open");
  EXPECT_FALSE(table.Active());
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_FALSE(Remembered(kSecret));
  ExpectNoTraceOf(kSecret, error);

  answers = {"one", "<cancel>", kSecret};
  asked = 0;
  messages.clear();
  EXPECT_EQ(ErrorOf([&] { table.Open(); }), error);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(TablePasswordTest, AWrongOwnPasswordFallsBackToTheUser) {
  MakeTableFile(folder / "a.d", 1, kSecret);
  answers = {kSecret};
  TKerbaTable table;
  EXPECT_EQ(OpenWith(table, "a.d", "wrong"), "");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(table.Password(), kSecret);
}

TEST_F(TablePasswordTest, ChangingThePasswordOfAnOpenTableReEnciphersItOnTheNextSave) {
  MakeTableFile(folder / "a.d", 2, "old");
  TKerbaTable table;
  ASSERT_EQ(OpenWith(table, "a.d", "old"), "");
  table.SetPassword(kSecret);
  EXPECT_EQ(table.ChangeCount(), 1);
  EXPECT_EQ(table.Password(), kSecret);
  table.SaveChanges();
  table.CommitChanges();
  table.Close();
  ForgetPasswords();

  TKerbaTable withOld;
  EXPECT_NE(OpenWith(withOld, "a.d", "old"), "");
  TKerbaTable withNew;
  EXPECT_EQ(OpenWith(withNew, "a.d", kSecret), "");
  EXPECT_EQ(KolValues(withNew), (std::vector<int>{1, 2}));
  ExpectNoTraceOf(kSecret);
}

TEST_F(TablePasswordTest, AnEmptyPasswordWritesTheTableUnprotectedAndTheSessionForgetsTheOldOne) {
  MakeTableFile(folder / "a.d", 2, kSecret);
  answers = {kSecret};  // the password comes from the user, not from the property
  TKerbaTable table;
  ASSERT_EQ(OpenWith(table, "a.d"), "");
  ASSERT_TRUE(Remembered(kSecret));
  table.SetPassword("");
  EXPECT_FALSE(Remembered(kSecret));
  EXPECT_TRUE(table.HasChanges());
  table.SaveChanges();
  EXPECT_EQ(ImageType("a.d"), 'S');
  TKerbaTable plain;
  EXPECT_EQ(OpenWith(plain, "a.d"), "");
  EXPECT_EQ(asked, 1);
}

TEST_F(TablePasswordTest, APasswordSetBeforeCreatingATableProtectsItsFirstSave) {
  TKerbaTable table;
  DefineFields(table);
  table.SetPassword(kSecret);
  EXPECT_EQ(table.Password(), kSecret);
  EXPECT_TRUE(Remembered(kSecret));
  table.Open();
  AppendRow(table, "x", 7);
  table.SaveToFile(folder / "new.d");
  EXPECT_EQ(ImageType("new.d"), 'P');
}

// ---- Partial open: what a damaged table still holds ----

class PartialOpenTest : public TablePasswordTest {
 protected:
  // A table of `count` records whose file is cut inside its last record.
  void MakeCutTable(const std::string& file, int count, const std::string& password = {}) {
    MakeTableFile(folder / file, count, password);
    std::vector<uint8_t> bytes = FileBytes(folder / file);
    bytes.resize(bytes.size() - 2);
    WriteBytes(folder / file, bytes);
  }
};

TEST_F(PartialOpenTest, KeepsTheRecordsBeforeTheDamageAndSaysWhyReadingStopped) {
  MakeCutTable("cut.d", 5);
  TKerbaTable table;
  table.PartialOpen = true;
  EXPECT_EQ(OpenWith(table, "cut.d"), "");
  EXPECT_EQ(KolValues(table), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(table.PartialOpenMessage(), SUnexpectedEndOfBuffer);
  EXPECT_EQ(messages, std::vector<std::string>{SUnexpectedEndOfBuffer});

  // The records kept make a new, valid table.
  table.SaveToFile(folder / "saved.d");
  messages.clear();
  TKerbaTable saved;
  EXPECT_EQ(OpenWith(saved, "saved.d"), "");
  EXPECT_EQ(KolValues(saved), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(PartialOpenTest, AProtectedTableIsSalvagedUnderItsPassword) {
  MakeCutTable("cut.d", 3, kSecret);
  answers = {"wrong", kSecret};
  TKerbaTable table;
  table.PartialOpen = true;
  EXPECT_EQ(OpenWith(table, "cut.d"), "");
  EXPECT_EQ(KolValues(table), (std::vector<int>{1, 2}));
  // The message between the two answers is not the reason reading stopped.
  EXPECT_EQ(table.PartialOpenMessage(), SUnexpectedEndOfBuffer);
  table.SaveToFile(folder / "saved.d");
  EXPECT_EQ(ImageType("saved.d"), 'P');
  ExpectNoTraceOf(kSecret);
}

TEST_F(PartialOpenTest, AWholeTableGivesNoMessage) {
  MakeTableFile(folder / "whole.d", 2);
  TKerbaTable table;
  table.PartialOpen = true;
  EXPECT_EQ(OpenWith(table, "whole.d"), "");
  EXPECT_EQ(table.PartialOpenMessage(), "");
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace kerba
