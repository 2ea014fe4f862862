// Pieces every kerbatool command shares: parsing its options and its file
// arguments, with --help.
#pragma once

#include <initializer_list>
#include <span>
#include <string>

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

}  // namespace kerba::tool
