// A password typed on the terminal without echo: the command-line programs'
// answer to the engine's password prompt (the window has its own dialog).
#pragma once

#include <string>

namespace kerba {

// Only when standard input is a terminal: writes prompt to standard error,
// turns off the echo, reads one line and puts the terminal back as it was,
// also when a signal ends the program meanwhile. The line comes back as typed
// (UTF-8 on this platform), without its end; callers convert it to code page
// 1251. False when standard input is not a terminal or ends before anything
// was typed, or when a signal that the program handles (Ctrl-C) came while
// the user typed; password is then left as it was.
bool ReadTerminalPassword(const std::string& prompt, std::string& password);

}  // namespace kerba
