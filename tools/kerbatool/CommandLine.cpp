/*
 * Parses a kerbatool command's options and checks its file arguments against the operand names,
 * turning each failure into a usage TToolError that ends with a pointer to the command's help. It
 * also converts an option's UTF-8 text to code page 1251 and refuses the text when the conversion
 * loses characters.
 */
#include "CommandLine.h"

#include <ostream>

#include "ToolError.h"
#include "platform/Cp1251.h"

namespace kerba::tool {

bool ParseCommandLine(const char* command, std::span<const std::string> args,
                      std::span<const TOptionSpec> specs, const char* helpText,
                      const TToolEnvironment& env, TArguments& result,
                      std::initializer_list<const char*> operands) {
  const std::string hint = std::string("\nTry 'kerbatool ") + command + " --help'.";
  std::string error;
  if (!ParseArguments(args, specs, result, error)) throw TToolError(error + hint, kExitUsage);
  if (result.Help) {
    *env.Out << helpText;
    return false;
  }
  const size_t count = operands.size();
  // The message names the first operand not given: with operands {"SCHEMA", "FILE"} and one
  // argument, it is "missing FILE".
  if (result.Positional.size() < count)
    throw TToolError(std::string("missing ") + operands.begin()[result.Positional.size()] + hint, kExitUsage);
  if (result.Positional.size() > count)
    throw TToolError("unexpected argument '" + result.Positional[count] + "'" + hint, kExitUsage);
  return true;
}

std::string OptionTextCp1251(const char* command, const char* option, std::string_view utf8) {
  bool clean = true;
  std::string text = Utf8ToCp1251(utf8, &clean);
  if (!clean)
    throw TToolError(std::string("the text of ") + option + " holds characters outside code page 1251" +
                         "\nTry 'kerbatool " + command + " --help'.",
                     kExitUsage);
  return text;
}

}  // namespace kerba::tool
