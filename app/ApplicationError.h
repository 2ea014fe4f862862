// The application's general error box: what it says for an error that
// escaped a handler of the window. Shared by every view of the window.
#pragma once

#include <exception>
#include <optional>
#include <string>

namespace kavri {

// The error's text in UTF-8 (the engine's messages are code page 1251 and
// converted here); none for the silent abort, which tells nobody.
std::optional<std::string> ApplicationErrorText(std::exception_ptr error);

}  // namespace kavri
