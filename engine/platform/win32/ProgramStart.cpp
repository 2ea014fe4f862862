// Program start on Windows: the arguments from the UTF-16 command line,
// standard streams in binary mode (a "\n" stays one byte, as on Linux), and
// the console set to UTF-8 for as long as the program runs.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "Wide.h"
#include "platform/ProgramStart.h"

namespace kerba {
namespace {

UINT savedOutputPage = 0;
UINT savedInputPage = 0;

void RestoreConsolePages() {
  if (savedOutputPage != 0) SetConsoleOutputCP(savedOutputPage);
  if (savedInputPage != 0) SetConsoleCP(savedInputPage);
}

void PrepareStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // The console a program leaves keeps its code page: put it back at the end.
  savedOutputPage = GetConsoleOutputCP();
  savedInputPage = GetConsoleCP();
  if (savedOutputPage != 0 || savedInputPage != 0) {
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    std::atexit(RestoreConsolePages);
  }
}

}  // namespace

TProgramArguments::TProgramArguments(int argc, char** argv) {
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) texts_.push_back(win32::Narrow(wide[i]));
    LocalFree(wide);
  } else {
    texts_.assign(argv, argv + argc);
  }
  if (texts_.empty()) texts_.emplace_back();
  for (std::string& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
  PrepareStreams();
}

bool IsTerminal(TStandardStream stream) {
  const DWORD which = stream == TStandardStream::ssInput    ? STD_INPUT_HANDLE
                      : stream == TStandardStream::ssOutput ? STD_OUTPUT_HANDLE
                                                            : STD_ERROR_HANDLE;
  DWORD mode;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

std::optional<std::string> EnvironmentVariable(const char* name) {
  const std::wstring wideName = win32::Widen(name);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::string>("");
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  value.resize(length);
  return win32::Narrow(value);
}

}  // namespace kerba
