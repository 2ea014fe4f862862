// Runs a built program of the project as a user would, the same way on every
// system: no shell in between, standard input from a text, standard output and
// error captured, the exit status returned.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kerba::test {

struct TProgramRun {
  std::string Program;             // its path, UTF-8
  std::vector<std::string> Args;   // passed as they are, UTF-8
  std::string Input;               // standard input's bytes
  std::string Folder;              // the working folder; empty: the test's own
  std::map<std::string, std::string> Env;  // set beside the test's environment
  std::vector<std::string> Unset;  // removed from it
};

struct TProgramResult {
  int Status = -1;  // the exit status; -1 when the program did not end by itself
  std::string Out;
  std::string Err;
};

// Waits for the program to end. Throws std::runtime_error when it cannot start.
TProgramResult RunProgram(const TProgramRun& run);

// The program built as path: path itself when it is absolute, else the file of
// that name beside the running test program (the Windows build puts every
// program in one folder).
std::string BuiltProgram(const std::string& path);

}  // namespace kerba::test
