// The password prompt of a protected table on Windows: a small modal dialog
// with the prompt, a masked edit, OK (the default) and "Отмена".
#pragma once

#include <windows.h>

#include <string>

namespace kavri::win32 {

// Shows the dialog over owner (may be null); on OK password takes the edit's
// text (UTF-8) and the result is true, otherwise password stays as it was.
// The edit starts with password, selected.
bool PasswordDialog(HWND owner, const std::string& caption, const std::string& prompt, std::string& password);

// Makes the dialog the engine's password prompt and shows the engine's
// messages in a box titled with the application's title.
void InstallWin32UiHooks();

// The dialog's controls, for those who answer it (tests).
inline constexpr int kPasswordEditId = 100;
inline constexpr int kPasswordPromptId = 101;

}  // namespace kavri::win32
