#include "TerminalPrompt.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace kerba::tool {
namespace {

// The terminal settings to restore when a signal ends the program during the
// prompt; only touched while the echo is off.
struct termios savedSettings;
volatile sig_atomic_t echoOff = 0;

void RestoreAndReraise(int sig) {
  if (echoOff) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedSettings);
  signal(sig, SIG_DFL);
  raise(sig);
}

void WriteAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

// Reads up to the end of the line; false when input ends before any character.
bool ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    char c = 0;
    const ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return !line.empty();
    if (c == '\n') return true;
    if (c != '\r') line += c;
  }
}

}  // namespace

bool ReadSecretFromTerminal(const std::string& prompt, std::string& secret) {
  WriteAll(STDERR_FILENO, prompt.data(), prompt.size());
  struct termios settings;
  const bool terminal = tcgetattr(STDIN_FILENO, &settings) == 0;
  struct sigaction restore = {}, oldInt = {}, oldTerm = {}, oldHup = {};
  if (terminal) {
    savedSettings = settings;
    restore.sa_handler = RestoreAndReraise;
    sigemptyset(&restore.sa_mask);
    sigaction(SIGINT, &restore, &oldInt);
    sigaction(SIGTERM, &restore, &oldTerm);
    sigaction(SIGHUP, &restore, &oldHup);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    settings.c_lflag |= ECHONL;
    echoOff = 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings);
  }
  const bool ok = ReadLine(secret);
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedSettings);
    echoOff = 0;
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGHUP, &oldHup, nullptr);
    if (!ok) WriteAll(STDERR_FILENO, "\n", 1);
  }
  return ok;
}

}  // namespace kerba::tool
