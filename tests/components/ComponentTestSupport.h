// Shared fixture of the component tests: a scratch folder, table files made
// through the components themselves, and a scripted user behind the platform's
// UI hooks (password answers in order, messages recorded).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "components/KerbaTbl.h"
#include "platform/Files.h"
#include "platform/FsPath.h"
#include "platform/UiHooks.h"
#include "support/ScratchFolder.h"

namespace kerba::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TScratchFolder {
 public:
  // The folder with a separator at its end.
  std::string Path() const { return IncludeTrailingPathDelimiter(folder_.Root()); }
  std::string operator/(const std::string& name) const { return folder_.Path(name); }

 private:
  test::TScratchFolder folder_{"kerba-components"};
};

inline std::vector<uint8_t> FileBytes(const std::string& path) { return ReadWholeFile(path); }

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteWholeFile(path, bytes.data(), bytes.size());
}

// The catalogue-like table of the tests: Name (a String of 40), Kol (Integer).
inline void DefineFields(TKerbaTable& table) {
  table.FieldDefs().Clear();
  table.FieldDefs().Add("Name", ftString, 40);
  table.FieldDefs().Add("Kol", ftInteger);
}

inline void AppendRow(TKerbaTable& table, const std::string& name, int kol) {
  table.Append();
  table.FieldByName("Name")->SetAsString(name);
  table.FieldByName("Kol")->SetAsInteger(kol);
  table.Post();
}

// Writes a table file of `count` records named "r1", "r2", ... with Kol 1, 2, ...,
// protected by password when it is not empty.
inline void MakeTableFile(const std::string& path, int count, const std::string& password = {}) {
  TKerbaTable table;
  DefineFields(table);
  if (!password.empty()) table.SetPassword(password);
  table.Open();
  for (int i = 1; i <= count; ++i) AppendRow(table, "r" + std::to_string(i), i);
  table.SaveToFile(path);
  table.Close();
  if (!password.empty()) EngineSession().RemovePassword(password);
}

// The Kol values of an open table, from the first record to the last.
inline std::vector<int> KolValues(TKerbaTable& table) {
  std::vector<int> values;
  for (table.First(); !table.Eof(); table.Next()) values.push_back(table.FieldByName("Kol")->AsInteger());
  return values;
}

// The message of the database error that action raises; empty when none.
template <typename Action>
std::string ErrorOf(Action action) {
  try {
    action();
  } catch (const EDatabaseError& error) {
    return error.Message;
  }
  return {};
}

// A test with a scripted user: AskPassword answers from `answers` in order
// ("<cancel>" or running out cancels), every offered text and every message is
// recorded; the session forgets its passwords before and after.
class TScriptedUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetPasswords();
    UiHooks().AskPassword = [this](const std::string& tableName, std::string& password) {
      ++asked;
      askedFor = tableName;
      if (answers.empty()) return false;
      std::string answer = answers.front();
      answers.pop_front();
      if (answer == "<cancel>") return false;
      password = answer;
      return true;
    };
    UiHooks().ShowMessage = [this](const std::string& text) { messages.push_back(text); };
  }
  void TearDown() override {
    ForgetPasswords();
    ResetUiHooks();
  }
  static void ForgetPasswords() {
    TKerbaSession& session = EngineSession();
    for (const std::string& p : std::vector<std::string>(session.Passwords())) session.RemovePassword(p);
    session.OnPassword = nullptr;
    session.OnPasswordInvalid = nullptr;
    session.RetryCount = 3;
  }

  std::deque<std::string> answers;
  std::vector<std::string> messages;
  int asked = 0;
  std::string askedFor;  // the table named by the last prompt
  TScratchFolder folder;
};

}  // namespace kerba::testing
