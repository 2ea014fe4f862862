// The console password prompt on Windows: echo off while the user types, and
// the console's mode restored on every way out, Ctrl+C and Ctrl+Break included.
#include <windows.h>

#include "Wide.h"
#include "platform/TerminalPrompt.h"

namespace kerba {
namespace {

// What the control handler needs to put the console back; read only while
// echoOff is set.
HANDLE input = INVALID_HANDLE_VALUE;
DWORD savedMode = 0;
volatile LONG echoOff = 0;

void RestoreConsole() {
  if (InterlockedExchange(&echoOff, 0) != 0) SetConsoleMode(input, savedMode);
}

// Runs on a thread of its own when the user presses Ctrl+C: the console
// first, then the default handling (the end of the program).
BOOL WINAPI RestoreOnControl(DWORD) {
  RestoreConsole();
  return FALSE;
}

void WriteError(const std::string& text) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode, written;
  if (GetConsoleMode(error, &mode)) {
    const std::wstring wide = win32::Widen(text);
    WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

// Reads up to the end of the line; returns whether the line end was read
// (false: the input ended first).
bool ReadLine(std::wstring& line) {
  for (;;) {
    wchar_t c = 0;
    DWORD got = 0;
    if (!ReadConsoleW(input, &c, 1, &got, nullptr) || got == 0) return false;
    if (c == L'\n') return true;
    if (c == 0x1A && line.empty()) return false;  // Ctrl+Z: the end of the input
    if (c != L'\r') line += c;
  }
}

}  // namespace

bool ReadTerminalPassword(const std::string& prompt, std::string& password) {
  input = GetStdHandle(STD_INPUT_HANDLE);
  if (!GetConsoleMode(input, &savedMode)) return false;
  WriteError(prompt);
  std::wstring line;
  SetConsoleCtrlHandler(RestoreOnControl, TRUE);
  InterlockedExchange(&echoOff, 1);
  SetConsoleMode(input, (savedMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT |
                            ENABLE_PROCESSED_INPUT);
  const bool ended = ReadLine(line);
  RestoreConsole();
  SetConsoleCtrlHandler(RestoreOnControl, FALSE);
  // Without echo the user's Enter moved to no new line.
  WriteError("\n");
  if (!ended && line.empty()) return false;
  password = win32::Narrow(line);
  return true;
}

}  // namespace kerba
