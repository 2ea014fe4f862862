// kerbatool passwd on real table files: a password set, changed and removed,
// where the old and the new one come from, and what is refused without
// touching the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ToolTestSupport.h"
#include "components/KerbaSession.h"
#include "storage/KerbaCursor.h"
#include "platform/FsPath.h"

namespace kerba::tool {
namespace {

// The whole standard error for a wrong or missing old password: the engine's message after the
// tool's prefix.
const char* const kWrongPassword = "kerbatool: Error opening table: Invalid password. Table cannot be open\n";
// A second password, different from kPasswordUtf8, used as the new one when a password is changed.
const std::string kSecretUtf8 = "секрет";

class PasswdTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    WriteFile("schema.json", R"([{"name": "Id", "kind": "AutoInc"}, {"name": "Название", "kind": "String"},
                                 {"name": "Фото", "kind": "BLOB"}])");
    WriteFile("records.jsonl",
              "{\"Название\": \"Ваза\", \"Фото\": {\"base64\": \"/9j/4AAQ\"}}\n{\"Название\": \"Чаша\"}\n");
    ASSERT_EQ(Run({"create", Path("t.d"), "--schema", Path("schema.json"), "--records", Path("records.jsonl")})
                  .Status,
              0);
    // Later dumps with the right password must equal this one, which shows that setting, changing
    // or removing a password leaves every record as it was.
    records_ = DumpWith("");
    ASSERT_EQ(std::count(records_.begin(), records_.end(), '\n'), 2);
  }

  // The records of t.d, opened with that password alone (none: ""); "" when
  // the table does not open.
  std::string DumpWith(const std::string& password) {
    std::vector<std::string> args = {"dump", Path("t.d")};
    if (!password.empty()) args.insert(args.end(), {"--password", password});
    const TRunResult r = RunAlone(args);
    if (r.Status != 0) return "";
    return r.Out;
  }
  // Byte 4 of the image is its type: 'S' for a table without a password, 'P' once one is set.
  char ImageType() { return ReadFile("t.d").at(4); }

  // Nothing a command prints may reveal a password.
  static void ExpectNotShown(const TRunResult& r) {
    // Both encodings of kPasswordUtf8 and the second secret are looked for on both streams.
    for (const std::string& p : {kPasswordUtf8, kPasswordCp1251, kSecretUtf8}) {
      EXPECT_EQ(r.Out.find(p), std::string::npos);
      EXPECT_EQ(r.Err.find(p), std::string::npos);
    }
  }

  // t.d starts without a password, so --new alone is enough to protect it.
  void Protect() {
    ASSERT_EQ(Run({"passwd", Path("t.d"), "--new", kPasswordUtf8}).Status, 0);
    ASSERT_EQ(ImageType(), 'P');
  }

  // The dump of t.d as created.
  std::string records_;
};

TEST_F(PasswdTest, SetsChangesAndRemovesThePassword) {
  TRunResult r = Run({"passwd", Path("t.d"), "--new", kPasswordUtf8});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "Password set for " + Path("t.d") + ".\n");
  ExpectNotShown(r);
  EXPECT_EQ(ImageType(), 'P');
  // Without a password t.d no longer opens, and DumpWith gives "" for that.
  EXPECT_EQ(DumpWith(""), "");
  EXPECT_EQ(DumpWith(kPasswordUtf8), records_);

  // Inside the file the password is the code page 1251 word, as a Windows
  // machine has it.
  {
    // The engine's reader opens the file here with the code page 1251 form, which shows that the
    // tool converted the UTF-8 argument before storing it.
    TKerbaCursor store;
    store.PasswordCheck = [](TKerbaCheckBlock& block, std::string& password) {
      return EngineSession().TryPassword(block, password, kPasswordCp1251);
    };
    std::string message;
    const std::string image = ReadFile("t.d");
    EXPECT_TRUE(store.ReadTable(reinterpret_cast<const uint8_t*>(image.data()), image.size(), message)) << message;
    EXPECT_EQ(store.RecordCount(), 2);
  }

  // A change needs the old password; afterwards the old one no longer opens the table.
  r = Run({"passwd", Path("t.d"), "--old", kPasswordUtf8, "--new", kSecretUtf8});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "Password changed for " + Path("t.d") + ".\n");
  ExpectNotShown(r);
  EXPECT_EQ(DumpWith(kPasswordUtf8), "");
  EXPECT_EQ(DumpWith(kSecretUtf8), records_);

  // The old password from the environment.
  Env["KERBATOOL_PASSWORD"] = kSecretUtf8;
  // With no --old, --remove takes the old password from KERBATOOL_PASSWORD, set just above.
  r = Run({"passwd", Path("t.d"), "--remove"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "Password removed from " + Path("t.d") + ".\n");
  ExpectNotShown(r);
  EXPECT_EQ(ImageType(), 'S');
  EXPECT_EQ(DumpWith(""), records_);

  // Nothing to remove: the file is not even rewritten.
  const std::string before = ReadFile("t.d");
  // KERBATOOL_PASSWORD still holds kSecretUtf8 from above; a table without a password does not
  // need it.
  r = Run({"passwd", Path("t.d"), "--remove"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, Path("t.d") + " is not protected by a password; nothing changed.\n");
  EXPECT_EQ(ReadFile("t.d"), before);
}

TEST_F(PasswdTest, AWrongOldPasswordLeavesTheFileAsItWas) {
  Protect();
  const std::string before = ReadFile("t.d");
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    std::map<std::string, std::string> Env;
  };
  // No case gives the right old password: a wrong one, the right one in other letter case, so
  // letter case counts, a wrong one in the environment, or none while standard input is not a
  // terminal.
  const TCase cases[] = {
      {"wrong --old", {"passwd", Path("t.d"), "--old", "пароли", "--new", "x"}, {}},
      {"other letter case", {"passwd", Path("t.d"), "--old", "ПАРОЛЬ", "--remove"}, {}},
      {"wrong in the environment", {"passwd", Path("t.d"), "--remove"}, {{"KERBATOOL_PASSWORD", "x"}}},
      {"none, no terminal", {"passwd", Path("t.d"), "--new", "x"}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Env is replaced for each case, so a value from an earlier case cannot carry over into the
    // next.
    Env = c.Env;
    const TRunResult r = Run(c.Args);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, kWrongPassword);
    EXPECT_EQ(ReadFile("t.d"), before);
  }
  // No temporary file is left beside the table.
  size_t entries = 0;
  // Counting the entries in the table's folder shows that the failed runs left no temporary file
  // behind.
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(Path("t.d")).parent_path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 3u);  // schema.json, records.jsonl, t.d
}

TEST_F(PasswdTest, AsksForTheOldPasswordAndTheNewOneTwice) {
  Protect();
  Terminal = true;
  // Answers are used in order: a wrong old password, the right one after the retry message, then
  // the new password twice.
  Answers = {"неверный", kPasswordUtf8, kSecretUtf8, kSecretUtf8};
  TRunResult r = Run({"passwd", Path("t.d")});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "Password is invalid. Try again\n");
  const std::string p = Path("t.d");
  EXPECT_EQ(PromptTexts, (std::vector<std::string>{"Old password for " + p + ": ", "Old password for " + p + ": ",
                                                   "New password for " + p + ": ", "Repeat the new password: "}));
  ExpectNotShown(r);
  EXPECT_EQ(DumpWith(kSecretUtf8), records_);

  // Answers that end nothing: the file stays as it is.
  const std::string before = ReadFile("t.d");
  struct TCase {
    std::vector<std::string> Answers;
    const char* Message;
  };
  // The first answer is the right old password in every case but the last; there no answer at all
  // leaves no old password, which gives the wrong-password error.
  const TCase cases[] = {
      {{kSecretUtf8, "один", "два"}, "kerbatool: the two new passwords do not match; nothing changed\n"},
      {{kSecretUtf8, "один"}, "kerbatool: the new password was not repeated; nothing changed\n"},
      {{kSecretUtf8}, "kerbatool: no new password given; nothing changed\n"},
      {{kSecretUtf8, "", ""}, "kerbatool: the new password is empty; use --remove to take the password away\n"},
      {{}, kWrongPassword},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    Answers = c.Answers;
    // Prompts is reset so that each case counts its own prompts.
    Prompts = 0;
    r = Run({"passwd", Path("t.d")});
    EXPECT_NE(r.Status, 0);
    EXPECT_EQ(r.Err, c.Message);
    EXPECT_EQ(ReadFile("t.d"), before);
  }
  // A password given on the command line is not followed by a prompt.
  Answers = {kSecretUtf8};
  Prompts = 0;
  // x is wrong and comes from the command line, so the run fails without asking, although Answers
  // holds the right password.
  EXPECT_EQ(Run({"passwd", Path("t.d"), "--old", "x", "--remove"}).Status, 1);
  EXPECT_EQ(Prompts, 0);
}

TEST_F(PasswdTest, RefusesWhatCouldNotBeUsedAgain) {
  const std::string before = ReadFile("t.d");
  struct TCase {
    std::vector<std::string> Args;
    int Status;
    const char* Message;
  };
  // Status 2 cases are usage errors found from the arguments alone; status 1 cases are refused for
  // the password text itself, outside code page 1251 or over 255 characters.
  const TCase cases[] = {
      {{"--new", "x", "--remove"}, 2, "--new and --remove exclude each other"},
      {{}, 2, "give the new password with --new, or --remove"},
      {{"--new", ""}, 2, "the new password is empty"},
      {{"--new", "ключ😀"}, 1, "the new password holds characters outside code page 1251"},
      {{"--new", std::string(256, 'a')}, 1, "the new password is longer than 255 characters"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    std::vector<std::string> args = {"passwd", Path("t.d")};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRunResult r = Run(args);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile("t.d"), before);
  }
  // The limit counts characters, not UTF-8 bytes.
  std::string longest;
  // 255 copies of 'я' are 510 UTF-8 bytes but 255 characters, so the password is accepted right at
  // the limit.
  for (int i = 0; i < 255; ++i) longest += "я";
  EXPECT_EQ(Run({"passwd", Path("t.d"), "--new", longest}).Status, 0);
  EXPECT_EQ(DumpWith(longest), records_);

  // A damaged table is not rewritten with what could be read of it.
  const std::string damaged = ReadFile("t.d");
  // Cutting one byte damages the image; passwd must fail with the reader's message and leave the
  // cut file as it is.
  WriteFile("t.d", damaged.substr(0, damaged.size() - 1));
  const TRunResult r = Run({"passwd", Path("t.d"), "--old", longest, "--remove"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "kerbatool: Error opening table: Unexpected end of buffer\n");
  EXPECT_EQ(ReadFile("t.d"), damaged.substr(0, damaged.size() - 1));
}

TEST_F(PasswdTest, ChangesTheTableALinkNamesAndKeepsTheLink) {
  std::error_code error;
  std::filesystem::create_symlink(FsPath(Path("t.d")), FsPath(Path("link.d")), error);
  if (error) GTEST_SKIP() << "no symbolic link could be made (Windows asks a privilege for them): " << error.message();
  // passwd through the link must change the target t.d and leave link.d a symbolic link, not a
  // plain file put in its place.
  const TRunResult r = Run({"passwd", Path("link.d"), "--new", kPasswordUtf8});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.d")));
  EXPECT_EQ(ImageType(), 'P');
  EXPECT_EQ(DumpWith(kPasswordUtf8), records_);
}

}  // namespace
}  // namespace kerba::tool
