#include "CommandLine.h"

#include <ostream>

#include "ToolError.h"

namespace kerba::tool {

bool ParseCommandLine(const char* command, std::span<const std::string> args,
                      std::span<const TOptionSpec> specs, const char* helpText,
                      const TToolEnvironment& env, TArguments& result) {
  const std::string hint = std::string("\nTry 'kerbatool ") + command + " --help'.";
  std::string error;
  if (!ParseArguments(args, specs, result, error)) throw TToolError(error + hint, kExitUsage);
  if (result.Help) {
    *env.Out << helpText;
    return false;
  }
  if (result.Positional.empty()) throw TToolError("missing FILE" + hint, kExitUsage);
  if (result.Positional.size() > 1)
    throw TToolError("unexpected argument '" + result.Positional[1] + "'" + hint, kExitUsage);
  return true;
}

}  // namespace kerba::tool
