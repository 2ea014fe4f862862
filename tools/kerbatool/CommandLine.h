// Pieces every kerbatool command shares: parsing its options and its one file
// argument, with --help.
#pragma once

#include <span>
#include <string>

#include "Arguments.h"
#include "ToolEnvironment.h"

namespace kerba::tool {

// Parses the options; false when --help was asked for, after printing helpText.
// Throws a usage TToolError for bad options or a FILE argument that is missing
// or repeated.
bool ParseCommandLine(const char* command, std::span<const std::string> args,
                      std::span<const TOptionSpec> specs, const char* helpText,
                      const TToolEnvironment& env, TArguments& result);

}  // namespace kerba::tool
