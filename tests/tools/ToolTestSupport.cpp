/*
 * Runs the tool in-process, replacing every outside effect with fixture state. Output and error go
 * to string streams, input comes from a given string, and environment lookups read Env. Password
 * prompts are answered from Answers, and their texts are kept in PromptTexts. Files live in a
 * scratch folder made in SetUp and released in TearDown, so Path and every helper that uses it
 * work only between the two. MakeImage builds table images by hand for tests that need a damaged
 * or unusual file.
 */
#include "ToolTestSupport.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "ToolEnvironment.h"
#include "platform/FsPath.h"

namespace kerba::tool {

void ToolTest::SetUp() { dir_ = std::make_unique<test::TScratchFolder>("kerbatool-test"); }

void ToolTest::TearDown() { dir_.reset(); }

std::string ToolTest::Path(const std::string& name) const { return dir_->Path(name); }

bool ToolTest::Exists(const std::string& name) const { return std::filesystem::exists(FsPath(Path(name))); }

void ToolTest::WriteFile(const std::string& name, const std::string& bytes) const {
  // Binary mode writes the bytes exactly as given, with no line-ending translation.
  std::ofstream(FsPath(Path(name)), std::ios::binary) << bytes;
}

std::string ToolTest::ReadFile(const std::string& name) const {
  std::ifstream in(FsPath(Path(name)), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TRunResult ToolTest::Run(const std::vector<std::string>& args, const std::string& input) {
  std::ostringstream out, err;
  std::istringstream in(input);
  TToolEnvironment env;
  env.Out = &out;
  env.Err = &err;
  env.In = &in;
  env.GetEnv = [this](const char* name) -> std::optional<std::string> {
    const auto it = Env.find(name);
    if (it == Env.end()) return std::nullopt;
    return it->second;
  };
  env.StdinIsTerminal = Terminal;
  // Prompts counts the answers handed out and is not reset between runs, so answers are used up
  // across every Run of a test. Once they run out the prompt fails, as at end of input.
  env.ReadSecret = [this](const std::string& prompt, std::string& secret) {
    PromptTexts.push_back(prompt);
    if (static_cast<size_t>(Prompts) >= Answers.size()) return false;
    secret = Answers[static_cast<size_t>(Prompts++)];
    return true;
  };
  TRunResult result;
  result.Status = RunKerbaTool(args, env);
  result.Out = out.str();
  result.Err = err.str();
  return result;
}

TRunResult ToolTest::RunAlone(const std::vector<std::string>& args) {
  // Env and Terminal are put back after the run, so the test's own settings still hold for its
  // later Run calls.
  const auto env = Env;
  const bool terminal = Terminal;
  Env.clear();
  Terminal = false;
  TRunResult result = Run(args);
  Env = env;
  Terminal = terminal;
  return result;
}

TRunResult ToolTest::CreateKolTable(const std::string& name, int kol, const std::string& password) {
  WriteFile("kol-schema.json", R"([{"name": "Kol", "kind": "Integer"}])");
  WriteFile("kol-records.jsonl", "{\"Kol\": " + std::to_string(kol) + "}\n");
  std::vector<std::string> args = {"create", Path(name), "--schema", Path("kol-schema.json"), "--records",
                                   Path("kol-records.jsonl")};
  if (!password.empty()) args.insert(args.end(), {"--password", password});
  return Run(args);
}

std::string MakeImage(char type, int32_t recordCount, const std::vector<std::string>& entries,
                      const std::string& body) {
  std::string section;
  // Each entry ends with '\x12' and the whole section with '\x14'. With one entry "abc" the
  // section is 5 bytes long.
  for (const std::string& e : entries) section += e + '\x12';
  section += '\x14';
  std::string image = Bytes<int32_t>(0) + type + Bytes<int32_t>(recordCount) +
                      Bytes<int32_t>(static_cast<int32_t>(entries.size())) +
                      Bytes<int32_t>(static_cast<int32_t>(section.size())) + section + body;
  // The leading int32 was 0 until now. It becomes the length of the whole image: 17 header bytes
  // (4+1+4+4+4), plus the section, plus the body.
  const auto total = static_cast<int32_t>(image.size());
  std::memcpy(image.data(), &total, sizeof total);
  return image;
}

}  // namespace kerba::tool
