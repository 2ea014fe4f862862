// The engine's own questions and messages outside a run, as the converter's
// windows show them: its password prompt with the engine's texts (caption and
// prompt from its message table), and its messages in a plain box under the
// application's title. Each window gives its own dialog and box; texts are
// UTF-8 there (the engine's are code page 1251 and converted here).
#pragma once

#include <functional>
#include <string>

#include "MainWindowView.h"

namespace kavri {

// True with password set on OK; password holds the text to start with.
using TPasswordDialogFunc =
    std::function<bool(const std::string& caption, const std::string& prompt, std::string& password)>;
using TMessageBoxFunc = std::function<void(const std::string& caption, const std::string& text, TBoxIcon icon)>;

void InstallWindowUiHooks(TPasswordDialogFunc passwordDialog, TMessageBoxFunc messageBox);

}  // namespace kavri
