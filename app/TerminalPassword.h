// A password typed on the terminal without echo.
#pragma once

#include <string>

namespace kavri {

// Writes the prompt to standard error and reads one line from standard input
// with echo off. False when standard input is not a terminal or at end of input.
bool ReadTerminalPassword(const std::string& prompt, std::string& password);

}  // namespace kavri
