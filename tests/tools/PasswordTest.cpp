// Where the password of a protected table comes from: --password, the
// environment, or the terminal prompt, and what a wrong one gives.
#include <gtest/gtest.h>

#include "ToolTestSupport.h"

namespace kerba::tool {
namespace {

const char* const kWrongPassword = "Error opening table: Invalid password. Table cannot be open";

class PasswordTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    ASSERT_EQ(CreateKolTable("p.d", 7, kPasswordUtf8).Status, 0);
  }

  // Nothing a command prints may reveal the password.
  static void ExpectNotShown(const TRunResult& r) {
    EXPECT_EQ(r.Out.find(kPasswordUtf8), std::string::npos);
    EXPECT_EQ(r.Err.find(kPasswordUtf8), std::string::npos);
    EXPECT_EQ(r.Err.find(kPasswordCp1251), std::string::npos);
  }
};

TEST_F(PasswordTest, FromOptionOrEnvironment) {
  TRunResult r = Run({"dump", Path("p.d"), "--password", kPasswordUtf8});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "{\"Kol\": 7}\n");
  ExpectNotShown(r);

  Env["KERBATOOL_PASSWORD"] = kPasswordUtf8;
  r = Run({"dump", Path("p.d")});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "{\"Kol\": 7}\n");
  // The option wins over the environment.
  r = Run({"dump", Path("p.d"), "--password=wrong"});
  EXPECT_EQ(r.Status, 1);
}

TEST_F(PasswordTest, WrongOrMissingPasswordFailsWithTheEngineMessage) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"dump", Path("p.d"), "--password", "x"},
                                               std::vector<std::string>{"info", Path("p.d")}}) {
    Terminal = false;
    const TRunResult r = Run(args);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, std::string("kerbatool: ") + kWrongPassword + "\n");
  }
  // A password given on the command line is not followed by a prompt.
  Terminal = true;
  Answers = {kPasswordUtf8};
  EXPECT_EQ(Run({"dump", Path("p.d"), "--password", "x"}).Status, 1);
  EXPECT_EQ(Prompts, 0);
}

TEST_F(PasswordTest, TerminalPromptRetriesAndForgetsAfterwards) {
  Terminal = true;
  Answers = {"first", kPasswordUtf8};
  TRunResult r = Run({"dump", Path("p.d")});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Prompts, 2);
  EXPECT_EQ(r.Out, "{\"Kol\": 7}\n");
  EXPECT_EQ(r.Err, "Password is invalid. Try again\n");
  ExpectNotShown(r);

  // The next command does not open the table with what this one learned.
  Terminal = false;
  EXPECT_EQ(Run({"dump", Path("p.d")}).Status, 1);
}

TEST_F(PasswordTest, PromptGivesUpAfterThreeWrongAnswersOrAtEndOfInput) {
  Terminal = true;
  Answers = {"a", "b", "c", kPasswordUtf8};
  TRunResult r = Run({"dump", Path("p.d")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(Prompts, 3);
  EXPECT_EQ(r.Err, std::string("Password is invalid. Try again\nPassword is invalid. Try again\nkerbatool: ") +
                       kWrongPassword + "\n");

  Prompts = 0;
  Answers.clear();
  r = Run({"dump", Path("p.d")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(Prompts, 0);
  EXPECT_EQ(r.Err, std::string("kerbatool: ") + kWrongPassword + "\n");
}

TEST_F(PasswordTest, NoPromptWhenStandardInputIsNotATerminal) {
  Terminal = false;
  Answers = {kPasswordUtf8};
  EXPECT_EQ(Run({"info", Path("p.d")}).Status, 1);
  EXPECT_EQ(Prompts, 0);
}

// A character outside code page 1251 would be stored as "?", and the table
// would open with passwords never chosen: create refuses it, from the option
// and from the environment alike, and writes nothing.
TEST_F(PasswordTest, CreateRefusesAPasswordOutsideTheCodePage) {
  WriteFile("schema.json", R"([{"name": "Kol", "kind": "Integer"}])");
  const std::vector<std::string> create = {"create", Path("new.d"), "--schema", Path("schema.json")};
  std::vector<std::string> withOption = create;
  withOption.insert(withOption.end(), {"--password", "ключ日本"});
  TRunResult r = Run(withOption);
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "kerbatool: the password holds characters outside code page 1251\n");
  EXPECT_FALSE(Exists("new.d"));

  Env["KERBATOOL_PASSWORD"] = "日本";
  r = Run(create);
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("outside code page 1251"), std::string::npos) << r.Err;
  EXPECT_FALSE(Exists("new.d"));

  Env["KERBATOOL_PASSWORD"] = std::string(256, 'x');
  EXPECT_NE(Run(create).Err.find("longer than 255 characters"), std::string::npos);
  EXPECT_FALSE(Exists("new.d"));
}

}  // namespace
}  // namespace kerba::tool
