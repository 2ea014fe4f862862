// kerbatool: looks into, creates and repairs table files from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "ToolEnvironment.h"
#include "platform/ProgramStart.h"
#include "platform/TerminalPrompt.h"

int main(int argc, char** argv) {
  const kerba::TProgramArguments arguments(argc, argv);
  std::ios::sync_with_stdio(false);
  kerba::tool::TToolEnvironment env;
  env.Out = &std::cout;
  env.Err = &std::cerr;
  env.In = &std::cin;
  env.GetEnv = kerba::EnvironmentVariable;
  env.StdinIsTerminal = kerba::IsTerminal(kerba::TStandardStream::ssInput);
  env.ReadSecret = kerba::ReadTerminalPassword;
#if !defined(__SANITIZE_ADDRESS__)
  // Under the address sanitizer its leak check would take the memory left to
  // the system for a leak.
  env.ProcessEndsAfterCommand = true;
#endif
  const std::vector<std::string> args = arguments.Options();
  const int status = kerba::tool::RunKerbaTool(args, env);
  std::cout.flush();
  return std::cout ? status : (status == 0 ? 1 : status);
}
