// Files and folders on Windows: the calls beneath the portable file layer,
// with wide-character paths at every system call, and the crash-safe
// replacement of a file (written whole and flushed under a temporary name,
// then moved over the target with write-through).
#include <windows.h>

#include <cerrno>
#include <random>

#include "Wide.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/PlatformMessages.h"
#include "platform/SystemFiles.h"

namespace kerba {
namespace {

using win32::Widen;

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

// The most one ReadFile or WriteFile call moves.
constexpr DWORD kMaxCall = DWORD{1} << 30;

// ---- The calls that put files on disk, counted for the test seam ----

// True when this call is the one the seam makes fail; the last error is then set.
bool Injected() {
  const int error = NextFileCallFault();
  if (error == 0) return false;
  sys::SetInjectedError(error);
  return true;
}

HANDLE SysCreate(const std::wstring& path, DWORD disposition) {
  if (Injected()) return INVALID_HANDLE_VALUE;
  return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}
bool SysWrite(HANDLE file, const void* data, DWORD size, DWORD& written) {
  return !Injected() && WriteFile(file, data, size, &written, nullptr);
}
bool SysSync(HANDLE file) { return !Injected() && FlushFileBuffers(file); }
bool SysMove(const std::wstring& from, const std::wstring& to) {
  return !Injected() && MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}
// A close that fails still releases the handle.
bool SysClose(HANDLE file) {
  if (Injected()) {
    const DWORD saved = GetLastError();
    CloseHandle(file);
    SetLastError(saved);
    return false;
  }
  return CloseHandle(file);
}

// Removes a temporary file after a failure, keeping the failure's reason.
void RemoveTemporary(const std::wstring& path) {
  const DWORD saved = GetLastError();
  DeleteFileW(path.c_str());
  SetLastError(saved);
}

DWORD Attributes(const std::string& path) { return GetFileAttributesW(Widen(path).c_str()); }

}  // namespace

namespace sys {

std::string LastErrorText() { return Utf8ToCp1251(win32::ErrorText(GetLastError())); }

void SetInjectedError(int error) {
  DWORD code = ERROR_GEN_FAILURE;
  switch (error) {
    case ENOSPC: code = ERROR_DISK_FULL; break;
    case EIO: code = ERROR_WRITE_FAULT; break;
    case EACCES: code = ERROR_ACCESS_DENIED; break;
    case ENOENT: code = ERROR_FILE_NOT_FOUND; break;
    default: break;
  }
  SetLastError(code);
}

TReadFile::TReadFile(const std::string& path) {
  // Others may go on reading and writing; a folder opens too, to be refused by kind.
  const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  handle_ = FromHandle(file);
}

TReadFile::~TReadFile() {
  if (IsOpen()) {
    const DWORD saved = GetLastError();  // a reason being reported stays the reason
    CloseHandle(AsHandle(handle_));
    SetLastError(saved);
  }
}

bool TReadFile::IsOpen() const { return AsHandle(handle_) != INVALID_HANDLE_VALUE; }

bool TReadFile::Describe(TFileKind& kind, uint64_t& size) const {
  size = 0;
  if (GetFileType(AsHandle(handle_)) != FILE_TYPE_DISK) {
    kind = TFileKind::fkOther;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(AsHandle(handle_), &info)) return false;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    kind = TFileKind::fkDirectory;
    return true;
  }
  kind = TFileKind::fkRegular;
  size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  return true;
}

int64_t TReadFile::Read(void* data, size_t size) {
  DWORD got = 0;
  const DWORD want = size < kMaxCall ? static_cast<DWORD>(size) : kMaxCall;
  if (ReadFile(AsHandle(handle_), data, want, &got, nullptr)) return got;
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

void WriteAll(intptr_t handle, const void* data, size_t size, const std::string& path) {
  auto p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    const DWORD piece = size < kMaxCall ? static_cast<DWORD>(size) : kMaxCall;
    if (!SysWrite(AsHandle(handle), p, piece, written)) FailFile(SCannotWriteFile, path);
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      FailFile(SCannotWriteFile, path);
    }
    p += written;
    size -= written;
  }
}

void WriteAllAt(intptr_t handle, uint64_t offset, const void* data, size_t size, const std::string& path) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(AsHandle(handle), at, nullptr, FILE_BEGIN)) FailFile(SCannotWriteFile, path);
  WriteAll(handle, data, size, path);
  // The writer appends after this: back to the end, as a positional write on
  // POSIX leaves the position.
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  if (!SetFilePointerEx(AsHandle(handle), zero, nullptr, FILE_END)) FailFile(SCannotWriteFile, path);
}

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

std::string SpellingOnDisk(const std::string& folder, const std::string& name) {
  // Wildcards would make the lookup a pattern; Windows names cannot hold them.
  if (name.find_first_of("*?") != std::string::npos) return {};
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Widen(folder + name).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  FindClose(search);
  return win32::Narrow(found.cFileName);
}

bool MakeDirectory(const std::string& path) { return CreateDirectoryW(Widen(path).c_str(), nullptr); }

}  // namespace sys

char PathDelimiter() { return '\\'; }

bool IsPathDelimiter(char c) { return c == '\\' || c == '/'; }

size_t PathRootLength(std::string_view path) {
  const auto delimiterFrom = [&](size_t from) {
    while (from < path.size() && !IsPathDelimiter(path[from])) ++from;
    return from;
  };
  // A share: \\server\share\ (the two names and the delimiters after them).
  if (path.size() >= 2 && IsPathDelimiter(path[0]) && IsPathDelimiter(path[1])) {
    const size_t server = delimiterFrom(2);
    if (server >= path.size()) return path.size();
    const size_t share = delimiterFrom(server + 1);
    return share < path.size() ? share + 1 : path.size();
  }
  if (path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z'))
    return path.size() >= 3 && IsPathDelimiter(path[2]) ? 3 : 2;
  return !path.empty() && IsPathDelimiter(path[0]) ? 1 : 0;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
      return false;
  }
  return true;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(Widen(path).c_str()); }

bool FileExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void WriteFileAtomic(const std::string& path, const std::function<void(TFileWriter&)>& write) {
  const std::wstring target = Widen(path);
  // A fresh name beside the target: CREATE_NEW never takes over another's file.
  std::random_device random;
  std::wstring temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temp = target + L"." + std::to_wstring(random() % 1000000) + L".tmp";
    file = SysCreate(temp, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) FailFile(SCannotCreateFile, path);
  try {
    TFileWriter writer(FromHandle(file), path);
    write(writer);
    writer.Flush();
    // The bytes are on disk before the name points at them.
    if (!SysSync(file)) FailFile(SCannotWriteFile, path);
  } catch (...) {
    CloseHandle(file);
    RemoveTemporary(temp);
    throw;
  }
  if (!SysClose(file)) {
    RemoveTemporary(temp);
    FailFile(SCannotWriteFile, path);
  }
  if (!SysMove(temp, target)) {
    RemoveTemporary(temp);
    FailFile(SCannotCreateFile, path);
  }
}

void WriteWholeFile(const std::string& path, const void* data, size_t size) {
  const HANDLE file = SysCreate(Widen(path), CREATE_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) FailFile(SCannotCreateFile, path);
  try {
    sys::WriteAll(FromHandle(file), data, size, path);
  } catch (...) {
    CloseHandle(file);
    throw;
  }
  if (!SysClose(file)) FailFile(SCannotWriteFile, path);
}

}  // namespace kerba
