// What a command-line program of the project does first, the same way on every
// system: its arguments as UTF-8 (Windows hands them over as UTF-16), standard
// output and error as plain bytes (no newline translation), and a console that
// shows UTF-8. Also the other questions such a program asks its system.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kerba {

class TProgramArguments {
 public:
  // Call once, at the start of main, with main's own arguments.
  TProgramArguments(int argc, char** argv);
  TProgramArguments(const TProgramArguments&) = delete;
  TProgramArguments& operator=(const TProgramArguments&) = delete;

  // argc and argv as UTF-8, the program's name first; valid while this lives.
  int Count() const { return static_cast<int>(pointers_.size()) - 1; }
  char** Values() { return pointers_.data(); }
  // The arguments after the program's name.
  std::vector<std::string> Options() const { return {texts_.begin() + 1, texts_.end()}; }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;  // into texts_, ended by nullptr
};

enum class TStandardStream { ssInput, ssOutput, ssError };

// Whether the stream is a terminal (a console on Windows).
bool IsTerminal(TStandardStream stream);

// The value of an environment variable as UTF-8; nullopt when it is not set.
std::optional<std::string> EnvironmentVariable(const char* name);

}  // namespace kerba
