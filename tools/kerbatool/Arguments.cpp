// The options are parsed by CLI11; what it reports is put in kerbatool's own
// words, so that every command answers wrong usage the same way.
#include "Arguments.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace kerba::tool {
namespace {

// The message for an option CLI11 refused a value for, or could not give one.
std::string MismatchMessage(const CLI::ArgumentMismatch& e, std::span<const TOptionSpec> specs) {
  const std::string what = e.what();
  for (const TOptionSpec& s : specs) {
    const std::string name = s.Name;
    if (what.rfind("--" + name + ":", 0) == 0) return "option '--" + name + "' needs a value";
    if (what.rfind(name + " was given a disallowed flag override", 0) == 0)
      return "option '--" + name + "' takes no value";
  }
  return what;
}

}  // namespace

const std::string* TArguments::Value(const std::string& name) const {
  const auto it = Values.find(name);
  return it == Values.end() ? nullptr : &it->second;
}

bool ParseArguments(std::span<const std::string> args, std::span<const TOptionSpec> specs,
                    TArguments& result, std::string& error) {
  result = TArguments();
  CLI::App app;
  app.set_help_flag();  // the commands print their own help texts
  app.allow_extras();   // reported below, in the order given
  app.add_flag("-h,--help", result.Help);
  // Every option takes what is given, however often, so that an option given
  // twice is named rather than silently overridden.
  std::vector<std::vector<std::string>> values(specs.size());
  std::vector<CLI::Option*> options;
  for (size_t i = 0; i < specs.size(); ++i) {
    const std::string name = std::string("--") + specs[i].Name;
    CLI::Option* option = specs[i].TakesValue
                              ? app.add_option(name, values[i])->expected(1)->allow_extra_args(false)
                              : app.add_flag(name)->disable_flag_override();
    options.push_back(option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll));
  }
  app.add_option("operands", result.Positional);

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch& e) {
    error = MismatchMessage(e, specs);
    return false;
  } catch (const CLI::ParseError& e) {
    error = e.what();
    return false;
  }
  for (const std::string& extra : app.remaining()) {
    if (extra == "--") continue;
    const std::string name = extra.substr(0, extra.find('='));
    error = "unknown option '" + name + "'";
    return false;
  }
  for (size_t i = 0; i < specs.size(); ++i) {
    if (options[i]->count() == 0) continue;
    if (options[i]->count() > 1) {
      error = std::string("option '--") + specs[i].Name + "' is given twice";
      return false;
    }
    if (specs[i].TakesValue) result.Values[specs[i].Name] = values[i].front();
    else result.Flags.insert(specs[i].Name);
  }
  return true;
}

}  // namespace kerba::tool
