// Running kerbatool commands in-process with captured output, in a scratch
// folder, and building table images byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"

namespace kerba::tool {

struct TRunResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A file in the test's scratch folder; "/" in name stands for the system's separator.
  std::string Path(const std::string& name) const;
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;

  TRunResult Run(const std::vector<std::string>& args, const std::string& input = "");
  // Runs with no password from the environment and no terminal to ask: only
  // what the arguments give.
  TRunResult RunAlone(const std::vector<std::string>& args);
  // Creates name: one Integer field "Kol" and one record holding kol,
  // protected by password (UTF-8) when one is given.
  TRunResult CreateKolTable(const std::string& name, int kol, const std::string& password = "");

  // The environment the commands see.
  std::map<std::string, std::string> Env;
  bool Terminal = false;
  // The answers typed at the password prompt; none left: end of input.
  std::vector<std::string> Answers;
  int Prompts = 0;
  // The prompt texts shown, in order.
  std::vector<std::string> PromptTexts;

 private:
  std::unique_ptr<test::TScratchFolder> dir_;
};

// "пароль" in code page 1251 and in UTF-8.
inline const std::string kPasswordCp1251 = "\xEF\xE0\xF0\xEE\xEB\xFC";
inline const std::string kPasswordUtf8 = "пароль";

// A table image built by hand: header, field entries (each followed by the
// separator), then the body (annotation and records) as given.
std::string MakeImage(char type, int32_t recordCount, const std::vector<std::string>& entries,
                      const std::string& body);
// Little-endian bytes of a value.
template <typename T>
std::string Bytes(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace kerba::tool
