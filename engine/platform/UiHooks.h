// The engine never opens a window. Where it must ask or tell the user, it calls
// these hooks: the converter installs dialogs, the command-line tools a terminal
// prompt, the tests a scripted fake. The defaults are headless: no password is
// offered and messages go to standard error.
#pragma once

#include <functional>
#include <string>

namespace kerba {

struct TUiHooks {
  // Asks for a password for the named table; false when the user cancels.
  // Texts are code page 1251.
  std::function<bool(const std::string& tableName, std::string& password)> AskPassword;
  // An informational message ("Password is invalid. Try again", the reason a
  // partial read stopped, ...).
  std::function<void(const std::string& text)> ShowMessage;
};

TUiHooks& UiHooks();
// Restores the headless defaults.
void ResetUiHooks();

}  // namespace kerba
