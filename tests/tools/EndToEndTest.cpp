// The built program itself: exit status, standard output and error, and the
// password taken from the environment.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "ToolTestSupport.h"

namespace kerba::tool {
namespace {

class EndToEndTest : public ToolTest {
 protected:
  // Runs kerbatool with the arguments (already quoted for the shell), standard
  // input from /dev/null; returns the exit status.
  int Program(const std::string& environment, const std::string& arguments) {
    const std::string command = environment + " '" KERBATOOL_PATH "' " + arguments + " </dev/null >'" +
                                Path("out.txt") + "' 2>'" + Path("err.txt") + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Quoted(const std::string& name) { return "'" + Path(name) + "'"; }
};

TEST_F(EndToEndTest, CreatesAndDumpsAProtectedTable) {
  WriteFile("schema.json", R"([{"name": "Название", "kind": "String"}, {"name": "Img", "kind": "Graphic"}])");
  WriteFile("records.jsonl", "{\"Название\": \"Ваза\", \"Img\": {\"base64\": \"/9j/\"}}\n");
  const std::string env = "KERBATOOL_PASSWORD='" + kPasswordUtf8 + "'";
  ASSERT_EQ(Program(env, "create " + Quoted("t.d") + " --schema " + Quoted("schema.json") + " --records " +
                             Quoted("records.jsonl")),
            0)
      << ReadFile("err.txt");
  EXPECT_EQ(Program(env, "dump " + Quoted("t.d")), 0) << ReadFile("err.txt");
  EXPECT_EQ(ReadFile("out.txt"), "{\"Название\": \"Ваза\", \"Img\": {\"base64\": \"/9j/\"}}\n");

  EXPECT_EQ(Program("", "dump " + Quoted("t.d")), 1);
  EXPECT_EQ(ReadFile("out.txt"), "");
  EXPECT_EQ(ReadFile("err.txt"), "kerbatool: Error opening table: Invalid password. Table cannot be open\n");
}

TEST_F(EndToEndTest, ChangesAPasswordAndSalvagesACutTable) {
  WriteFile("schema.json", R"([{"name": "Kol", "kind": "Integer"}])");
  WriteFile("records.jsonl", "{\"Kol\": 1}\n{\"Kol\": 2}\n");
  ASSERT_EQ(Program("", "create " + Quoted("t.d") + " --schema " + Quoted("schema.json") + " --records " +
                            Quoted("records.jsonl")),
            0);
  const std::string env = "KERBATOOL_PASSWORD='" + kPasswordUtf8 + "'";
  EXPECT_EQ(Program("", "passwd " + Quoted("t.d") + " --new '" + kPasswordUtf8 + "'"), 0) << ReadFile("err.txt");
  EXPECT_EQ(ReadFile("out.txt"), "Password set for " + Path("t.d") + ".\n");

  const std::string image = ReadFile("t.d");
  WriteFile("cut.d", image.substr(0, image.size() - 2));
  EXPECT_EQ(Program(env, "salvage " + Quoted("cut.d") + " " + Quoted("out.d")), 0) << ReadFile("err.txt");
  EXPECT_EQ(ReadFile("out.txt"), "Reading " + Path("cut.d") +
                                     " stopped early: Unexpected end of buffer\nRecords kept: 1 of 2 declared\n"
                                     "Salvaged table written to " + Path("out.d") + ", protected by the same password as " +
                                     Path("cut.d") + ".\n");
  EXPECT_EQ(Program(env, "dump " + Quoted("out.d")), 0);
  EXPECT_EQ(ReadFile("out.txt"), "{\"Kol\": 1}\n");
}

TEST_F(EndToEndTest, HelpAndUsageStatus) {
  EXPECT_EQ(Program("", "--help"), 0);
  EXPECT_EQ(ReadFile("out.txt").rfind("Usage: kerbatool", 0), 0u);
  EXPECT_EQ(Program("", "frobnicate"), 2);
  EXPECT_NE(ReadFile("err.txt").find("unknown command"), std::string::npos);
}

}  // namespace
}  // namespace kerba::tool
