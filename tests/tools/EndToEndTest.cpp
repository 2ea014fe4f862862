// The built program itself: exit status, standard output and error, and the
// password taken from the environment.
#include <gtest/gtest.h>

#include "ToolTestSupport.h"
#include "support/RunProgram.h"

namespace kerba::tool {
namespace {

class EndToEndTest : public ToolTest {
 protected:
  // Runs kerbatool with the arguments and the password in the environment when
  // one is given, standard input empty; keeps its output in out.txt and
  // err.txt; returns the exit status.
  int Program(const std::string& password, const std::vector<std::string>& args) {
    test::TProgramRun run;
    run.Program = test::BuiltProgram(KERBATOOL_PATH);
    run.Args = args;
    // An empty password removes KERBATOOL_PASSWORD from the child's environment instead of setting
    // it to nothing, so no value inherited from the test runner can reach the program.
    if (password.empty()) {
      run.Unset = {"KERBATOOL_PASSWORD"};
    } else {
      run.Env["KERBATOOL_PASSWORD"] = password;
    }
    const test::TProgramResult result = test::RunProgram(run);
    // Both streams are saved whatever the status, so a failing assertion can print err.txt as its
    // message.
    WriteFile("out.txt", result.Out);
    WriteFile("err.txt", result.Err);
    return result.Status;
  }
};

TEST_F(EndToEndTest, CreatesAndDumpsAProtectedTable) {
  WriteFile("schema.json", R"([{"name": "Название", "kind": "String"}, {"name": "Img", "kind": "Graphic"}])");
  WriteFile("records.jsonl", "{\"Название\": \"Ваза\", \"Img\": {\"base64\": \"/9j/\"}}\n");
  const std::string env = kPasswordUtf8;
  ASSERT_EQ(Program(env, {"create", Path("t.d"), "--schema", Path("schema.json"), "--records", Path("records.jsonl")}),
            0)
      << ReadFile("err.txt");
  EXPECT_EQ(Program(env, {"dump", Path("t.d")}), 0) << ReadFile("err.txt");
  EXPECT_EQ(ReadFile("out.txt"), "{\"Название\": \"Ваза\", \"Img\": {\"base64\": \"/9j/\"}}\n");

  // With no password in the environment and standard input empty, nothing can open the table:
  // status 1, no record on standard output and the engine's message on standard error.
  EXPECT_EQ(Program("", {"dump", Path("t.d")}), 1);
  EXPECT_EQ(ReadFile("out.txt"), "");
  EXPECT_EQ(ReadFile("err.txt"), "kerbatool: Error opening table: Invalid password. Table cannot be open\n");
}

TEST_F(EndToEndTest, ChangesAPasswordAndSalvagesACutTable) {
  WriteFile("schema.json", R"([{"name": "Kol", "kind": "Integer"}])");
  WriteFile("records.jsonl", "{\"Kol\": 1}\n{\"Kol\": 2}\n");
  ASSERT_EQ(Program("", {"create", Path("t.d"), "--schema", Path("schema.json"), "--records", Path("records.jsonl")}),
            0);
  const std::string env = kPasswordUtf8;
  // The table was created without a password, so --new alone is enough; from here on env holds the
  // password for the later runs.
  EXPECT_EQ(Program("", {"passwd", Path("t.d"), "--new", kPasswordUtf8}), 0) << ReadFile("err.txt");
  EXPECT_EQ(ReadFile("out.txt"), "Password set for " + Path("t.d") + ".\n");

  const std::string image = ReadFile("t.d");
  // Dropping the last two bytes cuts into the second record, so salvage stops there and keeps only
  // the first of the two records the header declares.
  WriteFile("cut.d", image.substr(0, image.size() - 2));
  EXPECT_EQ(Program(env, {"salvage", Path("cut.d"), Path("out.d")}), 0) << ReadFile("err.txt");
  EXPECT_EQ(ReadFile("out.txt"), "Reading " + Path("cut.d") +
                                     " stopped early: Unexpected end of buffer\nRecords kept: 1 of 2 declared\n"
                                     "Salvaged table written to " + Path("out.d") + ", protected by the same password as " +
                                     Path("cut.d") + ".\n");
  // The salvaged copy opens with the same password, as the message above says, and holds record 1
  // alone.
  EXPECT_EQ(Program(env, {"dump", Path("out.d")}), 0);
  EXPECT_EQ(ReadFile("out.txt"), "{\"Kol\": 1}\n");
}

// Help goes to standard output with status 0; an unknown command gives the usage status 2.
TEST_F(EndToEndTest, HelpAndUsageStatus) {
  EXPECT_EQ(Program("", {"--help"}), 0);
  EXPECT_EQ(ReadFile("out.txt").rfind("Usage: kerbatool", 0), 0u);
  EXPECT_EQ(Program("", {"frobnicate"}), 2);
  EXPECT_NE(ReadFile("err.txt").find("unknown command"), std::string::npos);
}

}  // namespace
}  // namespace kerba::tool
