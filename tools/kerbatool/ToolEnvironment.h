// What a kerbatool command talks to: its output streams, the environment,
// standard input and the terminal. The program passes the real ones; tests
// pass their own to run commands in-process.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace kerba::tool {

// The environment variable that supplies a password when --password is absent.
inline constexpr const char* kPasswordVariable = "KERBATOOL_PASSWORD";

struct TToolEnvironment {
  std::ostream* Out = nullptr;
  std::ostream* Err = nullptr;
  // Standard input, for "--records -".
  std::istream* In = nullptr;
  // An environment variable's value; nullopt when it is not set.
  std::function<std::optional<std::string>(const char* name)> GetEnv;
  // Whether standard input is a terminal: only then is the user asked for a password.
  bool StdinIsTerminal = false;
  // Shows prompt and reads one line without echo (UTF-8); false at end of input.
  std::function<bool(const std::string& prompt, std::string& secret)> ReadSecret;
  // Whether the process ends right after the command: a command may then
  // leave a large table in memory for the system to take back at once, rather
  // than free its records one by one (a tenth of a large create).
  bool ProcessEndsAfterCommand = false;
};

// Runs one command line (without the program name); returns the exit status:
// 0 success, 1 an error of the table or a file, 2 wrong usage.
int RunKerbaTool(const std::vector<std::string>& args, const TToolEnvironment& env);

}  // namespace kerba::tool
