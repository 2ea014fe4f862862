// Command-line options of one kerbatool command: "--name value", "--name=value"
// and flags; "--" ends the options; "-h" is "--help".
#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace kerba::tool {

struct TOptionSpec {
  const char* Name;  // without the leading "--"
  bool TakesValue;
};

struct TArguments {
  std::vector<std::string> Positional;
  std::map<std::string, std::string> Values;
  std::set<std::string> Flags;
  bool Help = false;

  bool Has(const std::string& name) const { return Values.count(name) != 0 || Flags.count(name) != 0; }
  const std::string* Value(const std::string& name) const;
};

// False with a message for an unknown option, a missing value or an option
// given twice. "--help" is always known.
bool ParseArguments(std::span<const std::string> args, std::span<const TOptionSpec> specs,
                    TArguments& result, std::string& error);

}  // namespace kerba::tool
