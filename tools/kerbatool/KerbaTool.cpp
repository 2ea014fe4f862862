// The command dispatch of kerbatool and the one place where failures become
// messages on standard error and an exit status.
#include <new>
#include <ostream>

#include "Commands.h"
#include "HelpTexts.h"
#include "ToolEnvironment.h"
#include "ToolError.h"
#include "components/KerbaSession.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"

namespace kerba::tool {
namespace {

int Dispatch(const std::vector<std::string>& args, const TToolEnvironment& env) {
  if (args.empty()) throw TToolError("missing COMMAND\nTry 'kerbatool --help'.", kExitUsage);
  const std::string& command = args[0];
  const std::span<const std::string> rest(args.data() + 1, args.size() - 1);
  if (command == "--help" || command == "-h" || command == "help") {
    *env.Out << kToolHelp;
    return 0;
  }
  if (command == "info") return RunInfo(rest, env);
  if (command == "dump") return RunDump(rest, env);
  if (command == "find") return RunFind(rest, env);
  if (command == "create") return RunCreate(rest, env);
  if (command == "passwd") return RunPasswd(rest, env);
  if (command == "salvage") return RunSalvage(rest, env);
  throw TToolError("unknown command '" + command + "'\nTry 'kerbatool --help'.", kExitUsage);
}

}  // namespace

int RunKerbaTool(const std::vector<std::string>& args, const TToolEnvironment& env) {
  EngineSession();  // the password check of every table read from here on
  try {
    return Dispatch(args, env);
  } catch (const TToolError& e) {
    *env.Err << "kerbatool: " << e.what() << '\n';
    return e.Status;
  } catch (const Exception& e) {
    // The engine's texts are code page 1251.
    *env.Err << "kerbatool: " << Cp1251ToUtf8(e.Message) << '\n';
    return kExitError;
  } catch (const std::bad_alloc&) {
    *env.Err << "kerbatool: out of memory\n";
    return kExitError;
  }
}

}  // namespace kerba::tool
