// Pieces every kerbatool command shares: parsing its options and its file
// arguments, with --help.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "Arguments.h"
#include "ToolEnvironment.h"

namespace kerba::tool {

// Parses the options; false when --help was asked for, after printing helpText.
// Throws a usage TToolError for bad options, or when the file arguments are
// not exactly the ones named by operands (in their order).
bool ParseCommandLine(const char* command, std::span<const std::string> args,
                      std::span<const TOptionSpec> specs, const char* helpText,
                      const TToolEnvironment& env, TArguments& result,
                      std::initializer_list<const char*> operands = {"FILE"});

// A text given with option (UTF-8) in code page 1251, the tables' own. Throws
// a usage TToolError when a character has no place in the code page: matched
// as "?", it would find what the user never asked for.
std::string OptionTextCp1251(const char* command, const char* option, std::string_view utf8);

}  // namespace kerba::tool
