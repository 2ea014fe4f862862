#include "CliOptions.h"

#include <string_view>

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

}  // namespace

bool ParseCliOptions(int argc, const char* const* argv, TCliOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg;
    std::optional<std::string> inlineValue;
    if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = std::string(arg.substr(eq + 1));
    }
    if (name == "--help" || name == "-h") {
      options.Help = true;
      continue;
    }
    if (name == "--replace-lists") {
      options.ReplaceLists = true;
      continue;
    }
    std::string* target = nullptr;
    if (name == "--from") target = &options.Inputs.PathFrom;
    if (name == "--images") target = &options.Inputs.PathImg;
    if (name == "--to") target = &options.Inputs.PathTo;
    const bool takesValue = target != nullptr || name == "--lists" || name == "--password";
    if (!takesValue) {
      error = "unknown option " + std::string(arg);
      return false;
    }
    std::string value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      error = "option " + std::string(name) + " needs a value";
      return false;
    }
    if (target != nullptr) {
      *target = value;
    } else if (name == "--password") {
      options.Password = value;
    } else if (!ParseLists(value, options.Inputs, error)) {
      return false;
    }
  }
  return true;
}

std::string CliUsage() {
  return "Usage: delmoconv2xto3x-cli --from DIR --images DIR --to DIR [--lists from,forma,kol]\n"
         "                           [--password PW] [--replace-lists] [--help]\n"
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
