#include "Arguments.h"

namespace kerba::tool {

const std::string* TArguments::Value(const std::string& name) const {
  const auto it = Values.find(name);
  return it == Values.end() ? nullptr : &it->second;
}

bool ParseArguments(std::span<const std::string> args, std::span<const TOptionSpec> specs,
                    TArguments& result, std::string& error) {
  result = TArguments();
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-' || (arg == "-")) {
      result.Positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      result.Help = true;
      continue;
    }
    if (arg.compare(0, 2, "--") != 0) {
      error = "unknown option '" + arg + "'";
      return false;
    }
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const TOptionSpec* option = nullptr;
    for (const TOptionSpec& s : specs)
      if (name == s.Name) option = &s;
    if (option == nullptr) {
      error = "unknown option '--" + name + "'";
      return false;
    }
    if (result.Has(name)) {
      error = "option '--" + name + "' is given twice";
      return false;
    }
    if (!option->TakesValue) {
      if (eq != std::string::npos) {
        error = "option '--" + name + "' takes no value";
        return false;
      }
      result.Flags.insert(name);
    } else if (eq != std::string::npos) {
      result.Values[name] = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      result.Values[name] = args[++i];
    } else {
      error = "option '--" + name + "' needs a value";
      return false;
    }
  }
  return true;
}

}  // namespace kerba::tool
