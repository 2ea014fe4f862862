// The kerbatool commands. Each takes its arguments after the command name and
// returns the exit status; failures are raised as TToolError or as the
// engine's own exceptions, which RunKerbaTool reports.
#pragma once

#include <span>
#include <string>

#include "ToolEnvironment.h"

namespace kerba::tool {

int RunInfo(std::span<const std::string> args, const TToolEnvironment& env);
int RunDump(std::span<const std::string> args, const TToolEnvironment& env);
int RunCreate(std::span<const std::string> args, const TToolEnvironment& env);
int RunPasswd(std::span<const std::string> args, const TToolEnvironment& env);
int RunFind(std::span<const std::string> args, const TToolEnvironment& env);
int RunSalvage(std::span<const std::string> args, const TToolEnvironment& env);

}  // namespace kerba::tool
