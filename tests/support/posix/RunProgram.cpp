// Running a program on a POSIX system: posix_spawn with its standard streams
// on files of a scratch folder.
#include "support/RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/RunProgramCommon.h"
#include "support/ScratchFolder.h"

// The process's own environment, copied and edited for the spawned program.
extern char** environ;

namespace kerba::test {
namespace {

// The test's environment with run's changes.
std::vector<std::string> Environment(const TProgramRun& run) {
  // An entry is dropped when its name is in Env or Unset; Env's pairs are then appended with their
  // new values. For example, with Env {"LANG": "C"} an inherited "LANG=en" is dropped and "LANG=C"
  // added at the end.
  std::vector<std::string> result;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool dropped = run.Env.count(name) > 0;
    for (const std::string& unset : run.Unset) dropped = dropped || unset == name;
    if (!dropped) result.push_back(entry);
  }
  for (const auto& [name, value] : run.Env) result.push_back(name + "=" + value);
  return result;
}

// The pointers point into texts, so texts must outlive them; the trailing null ends the list as
// argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

TProgramResult RunProgram(const TProgramRun& run) {
  // Holds the files for standard input, output and error; it is removed on return, after both
  // outputs are read.
  const TScratchFolder streams("kavri-run");
  const std::string in = streams.Path("in"), out = streams.Path("out"), err = streams.Path("err");
  WriteBytes(in, run.Input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Without a Folder the child keeps the test's working folder.
  if (!run.Folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.Folder.c_str());
  std::vector<std::string> args = {run.Program};
  args.insert(args.end(), run.Args.begin(), run.Args.end());
  std::vector<std::string> env = Environment(run);
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);
  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno, hence strerror(error).
  const int error = posix_spawn(&pid, run.Program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot run " + run.Program + ": " + std::strerror(error));
  int status = 0;
  // A wait interrupted by a signal is retried until the child has really ended.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  TProgramResult result;
  // A child ended by a signal has no exit status and gives -1.
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.Out = ReadBytes(out);
  result.Err = ReadBytes(err);
  return result;
}

std::string BuiltProgram(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char self[4096];
  // readlink does not add a terminating null, so n is the length; when it fails folder stays empty
  // and path is left relative.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string folder = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
  // Keeps the trailing "/"; with no "/" at all, rfind gives npos and npos + 1 is 0, so folder
  // becomes empty.
  folder = folder.substr(0, folder.rfind('/') + 1);
  return folder + path;
}

}  // namespace kerba::test
