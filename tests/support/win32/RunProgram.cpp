// Running a program on Windows: CreateProcessW with a command line quoted as
// the C runtime splits it, and standard streams on files of a scratch folder.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <stdexcept>

#include "support/RunProgram.h"
#include "support/RunProgramCommon.h"
#include "support/ScratchFolder.h"

namespace kerba::test {
namespace {

// Two calls: the first gives the wide length, the second converts. Empty input returns early,
// since a zero length cannot be converted.
std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), count);
  return wide;
}

// One argument as CommandLineToArgvW and the C runtime read it back.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  // Arguments are separated by one space.
  if (!line.empty()) line += L' ';
  // An empty argument still has to be quoted, or it would disappear from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  // Backslashes are only counted until the next character shows whether they need doubling. For
  // example, a\"b becomes "a\\\"b": one backslash before a quote becomes three, then the quote.
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// Used so that environment names compare and sort without regard to case.
std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

// The test's environment with run's changes, as a block for CreateProcessW.
std::wstring EnvironmentBlock(const TProgramRun& run) {
  std::vector<std::wstring> entries;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* e = block; *e != L'\0'; e += wcslen(e) + 1) {
    const std::wstring entry = e;
    // Names ignore case on Windows; entries for drives' folders start with "=".
    const std::wstring name = Upper(entry.substr(0, entry.find(L'=', 1)));
    bool dropped = false;
    // Comparing names in upper case lets Env "path" replace an inherited "Path".
    for (const auto& [changed, value] : run.Env) dropped = dropped || Upper(Widen(changed)) == name;
    for (const std::string& unset : run.Unset) dropped = dropped || Upper(Widen(unset)) == name;
    if (!dropped) entries.push_back(entry);
  }
  FreeEnvironmentStringsW(block);
  for (const auto& [name, value] : run.Env) entries.push_back(Widen(name + "=" + value));
  // The block is sorted by name without regard to case, the order in which Windows keeps
  // environment blocks.
  std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) { return Upper(a) < Upper(b); });
  std::wstring result;
  // Each entry ends with a null, and one more null ends the block.
  for (const std::wstring& entry : entries) result += entry + L'\0';
  result += L'\0';
  return result;
}

// The handle is made inheritable so the child can receive it as a standard stream; sharing lets
// both the test and the child open the file.
HANDLE Inheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileW(Widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

TProgramResult RunProgram(const TProgramRun& run) {
  const TScratchFolder streams("kavri-run");
  const std::string in = streams.Path("in"), out = streams.Path("out"), err = streams.Path("err");
  WriteBytes(in, run.Input);
  std::wstring line;
  AppendQuoted(line, Widen(run.Program));
  for (const std::string& arg : run.Args) AppendQuoted(line, Widen(arg));
  std::wstring environment = EnvironmentBlock(run);
  const std::wstring folder = Widen(run.Folder);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = Inheritable(in, GENERIC_READ, OPEN_EXISTING);
  startup.hStdOutput = Inheritable(out, GENERIC_WRITE, CREATE_ALWAYS);
  startup.hStdError = Inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION process = {};
  // The handles are passed only because bInheritHandles is TRUE. The command line goes in as
  // line.data() because CreateProcessW may write into that buffer. CREATE_UNICODE_ENVIRONMENT is
  // needed because the block is wide.
  const bool started = CreateProcessW(Widen(run.Program).c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                                      folder.empty() ? nullptr : folder.c_str(), &startup, &process);
  // Read before CloseHandle, which could change the last error.
  const DWORD error = GetLastError();
  // The parent's copies are closed whether or not the child started; a started child holds its
  // own.
  CloseHandle(startup.hStdInput);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  if (!started) throw std::runtime_error("cannot run " + run.Program + ": error " + std::to_string(error));
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  TProgramResult result;
  result.Status = static_cast<int>(code);
  result.Out = ReadBytes(out);
  result.Err = ReadBytes(err);
  return result;
}

std::string BuiltProgram(const std::string& path) {
  // Only a path with ":" as its second character, such as C:\bin\x.exe, is returned as it is.
  if (path.size() > 2 && path[1] == ':') return path;
  wchar_t self[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  std::wstring folder(self, length);
  // Keeps the final separator, whether "\" or "/", so path can be appended directly.
  folder = folder.substr(0, folder.find_last_of(L"\\/") + 1);
  // Same two-call pattern as Widen, converting in the other direction, from wide to UTF-8.
  const int count = WideCharToMultiByte(CP_UTF8, 0, folder.data(), static_cast<int>(folder.size()), nullptr, 0,
                                        nullptr, nullptr);
  std::string utf8(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, folder.data(), static_cast<int>(folder.size()), utf8.data(), count, nullptr, nullptr);
  return utf8 + path;
}

}  // namespace kerba::test
