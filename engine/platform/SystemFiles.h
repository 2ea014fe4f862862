// The few file calls that differ between systems, beneath Files.h: the portable
// part of the file layer (paths, whole-file reads, the write buffer, the fault
// seam) is written once on top of them; posix/ and win32/ define them.
// Internal to the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kerba::sys {

// The reason the system gave for its last failed call, as code page 1251 text
// ("No such file or directory", or Windows' own words).
std::string LastErrorText();

// Makes the system report error (an errno value: ENOSPC, EIO, ...) as the
// reason of the call the fault seam fails, in the system's own terms.
void SetInjectedError(int error);

enum class TFileKind { fkRegular, fkDirectory, fkOther };

// A file opened for reading, closed when destroyed. Opening never waits (a
// pipe without a writer opens at once) and a folder opens too, so that its
// kind can be refused with a clear reason.
class TReadFile {
 public:
  explicit TReadFile(const std::string& path);
  ~TReadFile();
  TReadFile(const TReadFile&) = delete;
  TReadFile& operator=(const TReadFile&) = delete;

  // False when the open failed; LastErrorText says why.
  bool IsOpen() const;
  // What the open file is, and its size when it is a regular file; false on
  // failure.
  bool Describe(TFileKind& kind, uint64_t& size) const;
  // Up to size bytes: their count, 0 at the end, -1 on failure.
  int64_t Read(void* data, size_t size);

 private:
  intptr_t handle_;
};

// Writes all of size bytes at the file's position, or at offset; throws
// EInOutError "Cannot write file" naming path. Each system call is one the
// fault seam counts.
void WriteAll(intptr_t handle, const void* data, size_t size, const std::string& path);
void WriteAllAt(intptr_t handle, uint64_t offset, const void* data, size_t size, const std::string& path);

// Whether anything is at path.
bool Exists(const std::string& path);
// The entry of folder named name, exactly or else ignoring letter case (ASCII
// and Cyrillic), as it is spelled on disk; empty when there is none.
std::string SpellingOnDisk(const std::string& folder, const std::string& name);
// Creates one folder; false when that fails (also when something is there).
bool MakeDirectory(const std::string& path);

}  // namespace kerba::sys

namespace kerba {

// Counts one call of the fault seam; the error to fail it with, or 0.
int NextFileCallFault();
// Throws EInOutError: what (a file pattern of PlatformMessages.h) filled in
// with the path and the reason (code page 1251; the message table may replace it).
[[noreturn]] void FailFile(const char* what, const std::string& path, const std::string& reason);
// The same with the system's reason for its last failed call.
[[noreturn]] void FailFile(const char* what, const std::string& path);

}  // namespace kerba
