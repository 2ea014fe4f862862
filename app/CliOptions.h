// The command line of delmoconv2xto3x-cli.
#pragma once

#include <optional>
#include <string>

#include "ConversionHost.h"

namespace kavri {

struct TCliOptions {
  TConversionInputs Inputs;
  std::optional<std::string> Password;  // UTF-8, as typed
  bool ReplaceLists = false;
  bool Help = false;
  // Which of a table's two files to take when it is also in Windows'
  // VirtualStore: "installed" or "virtualstore"; empty when not given.
  std::string TableCopy;
  // --check, --verify, --partial and --log FILE.
  bool Check = false;
  bool Verify = false;
  bool Partial = false;
  std::string LogFile;
};

// Parses argv (UTF-8). Options take their value as the next argument or after
// "=". False with error set for an unknown option, a missing value or an
// unknown list name, or for --check with --verify; a missing folder is left empty for the run's own check.
bool ParseCliOptions(int argc, const char* const* argv, TCliOptions& options, std::string& error);

// The usage line, the start of the text of --help.
std::string CliUsageLine();
// The text of --help.
std::string CliUsage();
// A relative folder made absolute against the working folder, as Kavri 3.x,
// which reads the stored picture paths, runs elsewhere; an empty one stays empty.
std::string AbsoluteFolder(const std::string& folder);

}  // namespace kavri
