// UTF-8 inside, UTF-16 at the Windows boundary: the conversions every win32/
// file makes at its system calls, and the system's texts for its errors.
// Internal to the platform layer.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kerba::win32 {

// UTF-8 to UTF-16 and back; invalid sequences become U+FFFD.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The system's words for an error code, as UTF-8, without the line end and
// the full stop it ends with.
std::string ErrorText(DWORD code);

}  // namespace kerba::win32
