// The session's password search: the table's own password, the remembered
// ones, then the user through the UI hooks (a scripted fake here).
#include <gtest/gtest.h>

#include <deque>

#include "components/KerbaSession.h"
#include "platform/UiHooks.h"
#include "storage/KerbaCursor.h"
#include "storage/StorageMessages.h"

namespace kerba {
namespace {

const std::string kCyrillic = "\xCF\xE0\xF0\xEE\xEB\xFC";  // a Russian word in code page 1251

class SessionPasswords : public ::testing::Test {
 protected:
  // Clears whatever the shared engine session kept from earlier tests before the hooks go in. The
  // fake prompt records the password it was offered, then takes the next scripted answer. An empty
  // script or "<cancel>" returns false, which the session treats as the user cancelling; any other
  // answer is written back into `password`.
  void SetUp() override {
    Reset();
    UiHooks().AskPassword = [this](const std::string&, std::string& password) {
      offered_.push_back(password);
      if (answers_.empty()) return false;
      std::string answer = answers_.front();
      answers_.pop_front();
      if (answer == "<cancel>") return false;
      password = answer;
      return true;
    };
    // Messages are collected, not shown, so tests can count those sent between attempts.
    UiHooks().ShowMessage = [this](const std::string& text) { messages_.push_back(text); };
  }
  // The session is reached through `EngineSession()` from every test, so its passwords, handlers
  // and hooks are cleared here too; otherwise a remembered password would open the next test's
  // table without a prompt.
  void TearDown() override {
    Reset();
    ResetUiHooks();
  }
  static void Reset() {
    TKerbaSession& s = EngineSession();
    // Iterates over a copy, because `RemovePassword` alters the list that `Passwords()` returns.
    for (const std::string& p : std::vector<std::string>(s.Passwords())) s.RemovePassword(p);
    s.OnPassword = nullptr;
    s.OnPasswordInvalid = nullptr;
    // One test sets `RetryCount` to 0 and expects it read back as 3, so every test starts from 3.
    s.RetryCount = 3;
  }

  // A protected image of a one-field table with one record.
  static std::vector<uint8_t> ProtectedImage(const std::string& password) {
    // The image is built by hand, then read into a cursor to prove it parses. It is written again
    // with `Password` set, so the bytes returned are its protected form.
    const std::string d = "X.N i\x12\x14";
    std::vector<uint8_t> image = {0, 0, 0, 0, 'S', 1, 0, 0, 0, 1, 0, 0, 0, static_cast<uint8_t>(d.size()), 0, 0, 0};
    image.insert(image.end(), d.begin(), d.end());
    for (uint8_t b : {4, 42, 0, 0, 0}) image.push_back(b);
    TKerbaCursor store;
    std::string message;
    EXPECT_TRUE(store.ReadTable(image, message)) << message;
    store.Password = password;
    std::vector<uint8_t> out;
    store.WriteTable(out);
    return out;
  }

  // Reads the image into a fresh cursor. Success must yield the one record holding 42. Failure
  // must yield `SInvalidTablePassword` and no fields. `usedPassword` receives the cursor's
  // password after reading, which shows which candidate opened it.
  bool Open(const std::vector<uint8_t>& image, std::string password, std::string* usedPassword = nullptr) {
    TKerbaCursor store;
    store.Password = std::move(password);
    std::string message;
    const bool ok = store.ReadTable(image, message);
    if (ok) {
      EXPECT_EQ(store.RecordCount(), 1);
      EXPECT_EQ(LoadSlot<int32_t>(store.RecordAt(0)->Data), 42);
    } else {
      EXPECT_EQ(message, SInvalidTablePassword);
      EXPECT_EQ(store.FieldCount(), 0);
    }
    if (usedPassword != nullptr) *usedPassword = store.Password;
    return ok;
  }

  std::deque<std::string> answers_;
  std::vector<std::string> offered_;
  std::vector<std::string> messages_;
};

TEST_F(SessionPasswords, OwnAndRememberedPasswordsOpenWithoutAPrompt) {
  const std::vector<uint8_t> image = ProtectedImage("pw");
  std::string used;
  EXPECT_TRUE(Open(image, "pw", &used));
  EXPECT_EQ(used, "pw");
  EXPECT_TRUE(offered_.empty());

  // With "pw" remembered, an empty own password and a wrong one ("wrong") are both replaced by
  // "pw" without asking the user.
  EngineSession().AddPassword("other");
  EngineSession().AddPassword("pw");
  EXPECT_TRUE(Open(image, "", &used));
  EXPECT_EQ(used, "pw");
  EXPECT_TRUE(Open(image, "wrong", &used));
  EXPECT_EQ(used, "pw");
  EXPECT_TRUE(offered_.empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SessionPasswords, TwoWrongAnswersThenTheRightOne) {
  const std::vector<uint8_t> image = ProtectedImage(kCyrillic);
  answers_ = {"first", "second", kCyrillic};
  std::string used;
  EXPECT_TRUE(Open(image, "", &used));
  EXPECT_EQ(used, kCyrillic);
  // The prompt offers what was typed last.
  EXPECT_EQ(offered_, (std::vector<std::string>{"", "first", "second"}));
  EXPECT_EQ(messages_, (std::vector<std::string>(2, "Password is invalid. Try again")));
  EXPECT_EQ(EngineSession().Passwords(), std::vector<std::string>{kCyrillic});
}

TEST_F(SessionPasswords, ThreeWrongAnswersFailWithTwoMessages) {
  const std::vector<uint8_t> image = ProtectedImage("pw");
  // With three attempts the fourth answer, "pw", is never read, and no wrong answer is remembered.
  answers_ = {"a", "b", "c", "pw"};
  EXPECT_FALSE(Open(image, ""));
  EXPECT_EQ(offered_.size(), 3u);
  EXPECT_EQ(messages_.size(), 2u);
  EXPECT_TRUE(EngineSession().Passwords().empty());
}

TEST_F(SessionPasswords, CancelEndsTheSearchAtOnce) {
  const std::vector<uint8_t> image = ProtectedImage("pw");
  answers_ = {"a", "<cancel>", "pw"};
  EXPECT_FALSE(Open(image, ""));
  EXPECT_EQ(offered_.size(), 2u);
  EXPECT_EQ(messages_.size(), 1u);
  // One wrong answer then a cancel gives two prompts and one message.
  ResetUiHooks();  // the headless default offers no password
  EXPECT_FALSE(Open(image, ""));
}

TEST_F(SessionPasswords, HandlersReplaceThePromptAndTheMessage) {
  const std::vector<uint8_t> image = ProtectedImage("pw");
  TKerbaSession& session = EngineSession();
  int asked = 0;
  // `OnPassword` appends "x" on each call, so the attempts are "x", "xx" and "xxx". `mayRetry` is
  // false only on the last one. With both handlers set, the UI hooks are never called.
  session.OnPassword = [&](std::string& p) {
    ++asked;
    p += "x";
    return true;
  };
  std::vector<std::pair<std::string, bool>> invalid;
  session.OnPasswordInvalid = [&](const std::string& p, bool& mayRetry) { invalid.emplace_back(p, mayRetry); };
  session.RetryCount = 0;  // below 1 counts as 3
  EXPECT_FALSE(Open(image, ""));
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(session.RetryCount, 3);
  EXPECT_EQ(invalid, (std::vector<std::pair<std::string, bool>>{{"x", true}, {"xx", true}, {"xxx", false}}));
  EXPECT_TRUE(offered_.empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SessionPasswords, RememberedPasswordsIgnoreLetterCase) {
  TKerbaSession& session = EngineSession();
  session.AddPassword("Beta");
  session.AddPassword("alpha");
  session.AddPassword("");
  session.AddPassword("BETA");
  session.AddPassword("\xEF\xE0\xF0\xEE\xEB\xFC");  // the Cyrillic word in lower case
  session.AddPassword(kCyrillic);
  // Duplicates are refused ignoring case, including the code page 1251 letters: the first spelling
  // stays, the upper-case Cyrillic word is not added and the empty password is not added. The list
  // is ordered ignoring case, so "alpha" comes before "Beta".
  EXPECT_EQ(session.Passwords(), (std::vector<std::string>{"alpha", "Beta", "\xEF\xE0\xF0\xEE\xEB\xFC"}));
  session.RemovePassword("bEtA");
  // Removing a password that is not in the list changes nothing.
  session.RemovePassword("gamma");
  EXPECT_EQ(session.Passwords(), (std::vector<std::string>{"alpha", "\xEF\xE0\xF0\xEE\xEB\xFC"}));
}

TEST_F(SessionPasswords, TryPasswordLeavesTheBlockEncipheredWhenWrong) {
  const std::vector<uint8_t> image = ProtectedImage("pw");
  TKerbaCheckBlock block;
  // Takes the 40 bytes that follow the type byte at offset 4.
  std::copy(image.begin() + 5, image.begin() + 45, block.begin());
  const TKerbaCheckBlock stored = block;
  std::string password = "kept";
  TKerbaSession& session = EngineSession();
  // Unlike the remembered list, the key is case-sensitive, so "PW" fails. A failure leaves the
  // block still enciphered and `password` unchanged. A success deciphers the block in place and
  // stores the password.
  EXPECT_FALSE(session.TryPassword(block, password, "PW"));
  EXPECT_EQ(block, stored);
  EXPECT_EQ(password, "kept");
  EXPECT_TRUE(session.TryPassword(block, password, "pw"));
  EXPECT_EQ(password, "pw");
  EXPECT_EQ(block[0], '{');
  EXPECT_EQ(block[37], '}');
  EXPECT_EQ(session.Cipher.Key(), "pw");  // the session's own cipher did the work
}

}  // namespace
}  // namespace kerba
