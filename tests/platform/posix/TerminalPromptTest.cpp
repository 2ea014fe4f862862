// The terminal password prompt on a pseudo-terminal standing in for standard
// input: what it reads, that nothing typed is echoed, and that the terminal is
// as it was afterwards, also when a signal ends the program during the prompt.
#include "platform/TerminalPrompt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace kerba {
namespace {

class TerminalPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(tcgetattr(slave_, &initial_), 0);
    ASSERT_TRUE(initial_.c_lflag & ECHO);
    // Standard error into a pipe, to see the prompt.
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    errRead_ = err[0];
    savedStdin_ = dup(STDIN_FILENO);
    savedStderr_ = dup(STDERR_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(err[1]);
  }
  void TearDown() override {
    dup2(savedStdin_, STDIN_FILENO);
    dup2(savedStderr_, STDERR_FILENO);
    for (int fd : {savedStdin_, savedStderr_, errRead_, slave_, master_}) close(fd);
  }

  void StdinFromTerminal() const { dup2(slave_, STDIN_FILENO); }
  bool EchoOn() const {
    termios now{};
    tcgetattr(slave_, &now);
    return (now.c_lflag & ECHO) != 0;
  }
  // Waits (a few seconds at the most) for the prompt to turn the echo off:
  // what is typed earlier is discarded with the pending input.
  void WaitForEchoOff() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (EchoOn() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::thread TypeWhenAsked(std::string keys) const {
    return std::thread([this, keys] {
      WaitForEchoOff();
      ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    });
  }
  // What has been written to fd so far.
  static std::string Pending(int fd) {
    std::string text;
    pollfd p{fd, POLLIN, 0};
    char buffer[256];
    while (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    return text;
  }
  // Runs the prompt in a child process with the terminal as standard input;
  // prepare runs first in the child. The child exits 0 when it read "x" and
  // its handling of SIGINT is afterwards what it was before.
  pid_t PromptInChild(void (*prepare)()) const {
    const pid_t child = fork();
    if (child == 0) {
      dup2(slave_, STDIN_FILENO);
      prepare();
      struct sigaction before = {}, after = {};
      sigaction(SIGINT, nullptr, &before);
      std::string password;
      const bool ok = ReadTerminalPassword("? ", password);
      sigaction(SIGINT, nullptr, &after);
      _exit(ok && password == "x" && after.sa_handler == before.sa_handler ? 0 : 1);
    }
    return child;
  }
  // The child's wait status; a child still reading after a few seconds is
  // killed (SIGKILL) instead of leaving the test hanging.
  static int WaitFor(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return status;
  }

  int master_ = -1;
  int slave_ = -1;
  int errRead_ = -1;
  int savedStdin_ = -1;
  int savedStderr_ = -1;
  termios initial_{};
};

TEST_F(TerminalPromptTest, ReadsOneLineWithoutEchoAndRestoresTheTerminal) {
  const struct {
    const char* name;
    std::string keys;
    bool ok;
    std::string password;
    std::string err;  // after the prompt
  } cases[] = {
      {"a line", "пароль\n", true, "пароль", ""},
      {"an empty line", "\n", true, "", ""},
      {"input ends after some text", "abc\x04\x04", true, "abc", "\n"},
      {"input ends at once", "\x04", false, "before", "\n"},
  };
  StdinFromTerminal();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string password = "before";
    std::thread typist = TypeWhenAsked(c.keys);
    EXPECT_EQ(ReadTerminalPassword("Enter password: ", password), c.ok);
    typist.join();
    EXPECT_EQ(password, c.password);
    EXPECT_EQ(Pending(errRead_), "Enter password: " + c.err);
    // Only the line end is echoed, never what was typed.
    const std::string echoed = Pending(master_);
    EXPECT_TRUE(echoed.empty() || echoed == "\r\n") << echoed;
    termios after{};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag, initial_.c_lflag);
  }
}

TEST_F(TerminalPromptTest, InputThatIsNoTerminalIsNotAskedOrRead) {
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(write(in[1], "x\n", 2), 2);
  close(in[1]);
  dup2(in[0], STDIN_FILENO);
  std::string password = "before";
  EXPECT_FALSE(ReadTerminalPassword("Enter password: ", password));
  EXPECT_EQ(password, "before");
  EXPECT_EQ(Pending(errRead_), "");
  EXPECT_EQ(Pending(in[0]), "x\n");
  close(in[0]);
}

TEST_F(TerminalPromptTest, SignalThatEndsTheProgramRestoresTheEcho) {
  const pid_t child = PromptInChild([] {});
  ASSERT_GT(child, 0);
  WaitForEchoOff();
  EXPECT_FALSE(EchoOn());
  kill(child, SIGTERM);
  const int status = WaitFor(child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(EchoOn());
}

TEST_F(TerminalPromptTest, SignalTheProgramIgnoresStaysIgnored) {
  const pid_t child = PromptInChild([] { signal(SIGINT, SIG_IGN); });
  ASSERT_GT(child, 0);
  WaitForEchoOff();
  kill(child, SIGINT);
  ASSERT_EQ(write(master_, "x\n", 2), 2);
  const int status = WaitFor(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(EchoOn());
}

}  // namespace
}  // namespace kerba
