#include "CliOptions.h"

#include <CLI/CLI.hpp>
#include <string_view>
#include <vector>

#include "platform/Files.h"
#include "platform/FsPath.h"

namespace kavri {
namespace {

bool ParseLists(std::string_view text, TConversionInputs& inputs, std::string& error) {
  inputs.ListFrom = inputs.ListForma = inputs.ListKol = false;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view name = text.substr(0, comma);
    if (name == "from") {
      inputs.ListFrom = true;
    } else if (name == "forma") {
      inputs.ListForma = true;
    } else if (name == "kol") {
      inputs.ListKol = true;
    } else if (!name.empty()) {
      error = "unknown list \"" + std::string(name) + "\" (expected from, forma, kol)";
      return false;
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return true;
}

// CLI11 names the option first in its message for a missing value
// ("--from: 1 required TEXT missing").
std::string OptionNamed(const CLI::ArgumentMismatch& e) {
  const std::string message = e.what();
  return message.substr(0, message.find(':'));
}

}  // namespace

bool ParseCliOptions(int argc, const char* const* argv, TCliOptions& options, std::string& error) {
  CLI::App app("Kavri 2.x -> 3.x catalogue converter", "delmoconv2xto3x-cli");
  // Our own help text and our own messages for what the parser refuses.
  app.set_help_flag();
  app.allow_extras();
  std::string lists;
  std::string password;
  app.add_flag("-h,--help", options.Help);
  app.add_flag("--replace-lists", options.ReplaceLists);
  const auto last = CLI::MultiOptionPolicy::TakeLast;
  app.add_option("--from", options.Inputs.PathFrom)->multi_option_policy(last);
  app.add_option("--images", options.Inputs.PathImg)->multi_option_policy(last);
  app.add_option("--to", options.Inputs.PathTo)->multi_option_policy(last);
  CLI::Option* listsOption = app.add_option("--lists", lists)->multi_option_policy(last);
  CLI::Option* passwordOption = app.add_option("--password", password)->multi_option_policy(last);
  // "--lists=" gives the option an empty value, which CLI11 takes for none;
  // an empty argument after the option is a value to it.
  std::vector<std::string> args;
  for (int i = argc - 1; i >= 1; --i) {
    const std::string_view arg = argv[i];
    if (arg.size() > 3 && arg.rfind("--", 0) == 0 && arg.back() == '=' && arg.find('=') == arg.size() - 1) {
      args.emplace_back();
      args.emplace_back(arg.substr(0, arg.size() - 1));
    } else {
      args.emplace_back(arg);
    }
  }
  try {
    app.parse(args);
  } catch (const CLI::ArgumentMismatch& e) {
    error = "option " + OptionNamed(e) + " needs a value";
    return false;
  } catch (const CLI::ParseError& e) {
    error = e.what();
    return false;
  }
  if (!app.remaining().empty()) {
    error = "unknown option " + app.remaining().front();
    return false;
  }
  if (passwordOption->count() > 0) options.Password = password;
  if (listsOption->count() > 0 && !ParseLists(lists, options.Inputs, error)) return false;
  return true;
}

std::string AbsoluteFolder(const std::string& folder) {
  if (folder.empty() || kerba::FsPath(folder).is_absolute()) return folder;
  std::string absolute = kerba::AbsolutePath(folder);
  while (absolute.size() > kerba::PathRootLength(absolute) && kerba::IsPathDelimiter(absolute.back()))
    absolute.pop_back();
  return absolute;
}

std::string CliUsageLine() {
  return "Usage: delmoconv2xto3x-cli --from DIR --images DIR --to DIR [--lists from,forma,kol]\n"
         "                           [--password PW] [--replace-lists] [--help]\n";
}

std::string CliUsage() {
  return CliUsageLine() +
         "\n"
         "Moves the catalogue of a Kavri 2.x installation into the empty catalogue of a\n"
         "Kavri 3.x installation, writes the pictures as JPEG files and copies the lists.\n"
         "\n"
         "  --from DIR        installation folder of Kavri 2.x (holds Table/delmo2table.d)\n"
         "  --images DIR      folder that receives the picture files\n"
         "  --to DIR          installation folder of Kavri 3.x (holds Table/delmo3table.d)\n"
         "  --lists LIST      lists to copy from spiski/: any of from, forma, kol, comma separated\n"
         "  --password PW     password of a protected table; without it the password is\n"
         "                    asked for on the terminal when standard input is one\n"
         "  --replace-lists   replace list files that already exist in the new installation\n"
         "  --help            show this text\n"
         "\n"
         "The log goes to standard output, messages and errors to standard error.\n"
         "Exit status: 0 when the work is done, 1 when the inputs are refused,\n"
         "2 when the conversion stops on an error.\n";
}

}  // namespace kavri
