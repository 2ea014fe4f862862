// Reading a password on the terminal without echo.
#pragma once

#include <string>

namespace kerba::tool {

// Writes prompt to standard error, turns off the echo of standard input (a
// terminal), reads one line and restores the terminal, also when the program
// is interrupted meanwhile. False at end of input.
bool ReadSecretFromTerminal(const std::string& prompt, std::string& secret);

}  // namespace kerba::tool
