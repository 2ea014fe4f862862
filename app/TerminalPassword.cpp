/*
 * Reads a password from the terminal for the command line without showing it. ReadTerminalPassword
 * writes the prompt to stderr, then reads byte by byte while a TEchoOff keeps echo off. Its
 * destructor restores the saved settings on every return.
 */
#include "TerminalPassword.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace kavri {
namespace {

// Turns echo off for its lifetime and back on afterwards, whatever happens.
class TEchoOff {
 public:
  TEchoOff() {
    active_ = ::tcgetattr(STDIN_FILENO, &saved_) == 0;
    if (!active_) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // ECHONL still echoes the newline, so the cursor leaves the prompt's line after Enter.
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  ~TEchoOff() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  TEchoOff(const TEchoOff&) = delete;
  TEchoOff& operator=(const TEchoOff&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

}  // namespace

bool ReadTerminalPassword(const std::string& prompt, std::string& password) {
  if (!::isatty(STDIN_FILENO)) return false;
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  TEchoOff echoOff;
  std::string line;
  for (;;) {
    char c;
    const ssize_t got = ::read(STDIN_FILENO, &c, 1);
    if (got <= 0) return false;
    if (c == '\n' || c == '\r') break;
    line += c;
  }
  password = std::move(line);
  return true;
}

}  // namespace kavri
