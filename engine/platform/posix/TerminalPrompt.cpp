// The terminal password prompt: echo off while the user types, and the
// terminal restored on every way out, a signal that ends the program included.
#include "platform/TerminalPrompt.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace kerba {
namespace {

// The signals that end a program by default and may come from the terminal or
// the session while the user types.
constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// What the signal handler needs to put things back. The settings are read by
// the handler only while echoOff is set.
struct termios savedSettings;
struct sigaction savedActions[std::size(kSignals)];
volatile sig_atomic_t echoOff = 0;
// Set when one of the signals came while the prompt was up.
volatile sig_atomic_t signalled = 0;

void RestoreTerminal() {
  if (!echoOff) return;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedSettings);
  echoOff = 0;
}

// Puts the terminal back, then hands the signal to what the program had for
// it (by default: the end of the program).
void RestoreAndRedeliver(int sig) {
  RestoreTerminal();
  signalled = 1;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] == sig) sigaction(sig, &savedActions[i], nullptr);
  }
  raise(sig);
}

// The echo off for its lifetime (when standard input is a terminal), and the
// handler above for the signals the program does not ignore.
class TEchoOff {
 public:
  TEchoOff() {
    if (tcgetattr(STDIN_FILENO, &savedSettings) != 0) return;
    signalled = 0;
    struct sigaction restore = {};
    restore.sa_handler = RestoreAndRedeliver;
    sigemptyset(&restore.sa_mask);
    for (const int sig : kSignals) sigaddset(&restore.sa_mask, sig);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
      sigaction(kSignals[i], nullptr, &savedActions[i]);
      if (savedActions[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &restore, nullptr);
    }
    struct termios quiet = savedSettings;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;  // the user's Enter still moves to the next line
    echoOff = 1;
    active_ = true;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  // The terminal first: a signal in between then finds it restored already.
  ~TEchoOff() {
    if (!active_) return;
    RestoreTerminal();
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &savedActions[i], nullptr);
  }
  TEchoOff(const TEchoOff&) = delete;
  TEchoOff& operator=(const TEchoOff&) = delete;

 private:
  bool active_ = false;
};

void WriteAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

// Reads up to the end of the line; returns whether the line end was read
// (false: the input ended first, or a signal that the program handles came:
// the echo is back on, so the prompt must not read on).
bool ReadLine(std::string& line) {
  for (;;) {
    char c = 0;
    const ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR && signalled) return false;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    if (c != '\r') line += c;
  }
}

}  // namespace

bool ReadTerminalPassword(const std::string& prompt, std::string& password) {
  if (!isatty(STDIN_FILENO)) return false;
  WriteAll(STDERR_FILENO, prompt.data(), prompt.size());
  std::string line;
  bool ended = false;
  {
    const TEchoOff echoOff;
    ended = ReadLine(line);
  }
  // Without an Enter nothing moved to the next line for what follows.
  if (!ended) WriteAll(STDERR_FILENO, "\n", 1);
  if (!ended && (line.empty() || signalled)) return false;
  password = std::move(line);
  return true;
}

}  // namespace kerba
