// Program start on a POSIX system: the arguments are bytes already (UTF-8
// under the usual locales) and the streams carry bytes as they are.
#include "platform/ProgramStart.h"

#include <unistd.h>

#include <cstdlib>

namespace kerba {

TProgramArguments::TProgramArguments(int argc, char** argv) : texts_(argv, argv + argc) {
  if (texts_.empty()) texts_.emplace_back();
  for (std::string& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}

bool IsTerminal(TStandardStream stream) {
  const int fd = stream == TStandardStream::ssInput    ? STDIN_FILENO
                 : stream == TStandardStream::ssOutput ? STDOUT_FILENO
                                                       : STDERR_FILENO;
  return ::isatty(fd) == 1;
}

std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace kerba
