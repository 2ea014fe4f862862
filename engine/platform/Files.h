// Files and folders. Paths are UTF-8 in the system's syntax: "/" as the
// separator on POSIX systems; on Windows "\" (what paths are written with) or
// "/", with drive letters ("C:\Kavri\Table") and server shares.
//
// Kavri folders are copied from Windows machines, where names ignore letter case:
// the Resolve functions find a folder or file whose name differs only in case when
// the exact name is missing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ImageBuffer.h"

namespace kerba {

// The separator the system writes paths with: "/" or "\".
char PathDelimiter();
// Whether c separates the parts of a path on this system.
bool IsPathDelimiter(char c);
// The length of the part of path that names where it starts ("/", "C:\",
// "\\server\share\"); 0 for a relative path.
size_t PathRootLength(std::string_view path);
// Whether name can be the name of a file inside a folder: no separator, no
// "." or "..", nothing the system refuses in a name or reads as more than a
// name (on Windows also ':', which names a stream of another file).
bool IsPlainFileName(std::string_view name);
// The absolute, normalised form of a path, relative to the working folder.
std::string AbsolutePath(const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// The path as it exists on disk, each component matched exactly first and then
// ignoring case (ASCII and Cyrillic), as spelled on disk, with the system's
// separators; the input unchanged when nothing matches.
std::string ResolvePath(const std::string& path);

// Joins with exactly one separator between the parts.
std::string PathJoin(std::string_view folder, std::string_view name);
std::string IncludeTrailingPathDelimiter(std::string_view folder);
std::string ExtractFileName(std::string_view path);
std::string ExtractFilePath(std::string_view path);  // with its trailing separator
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// The most a whole-file read takes in unless its caller says otherwise.
constexpr uint64_t kMaxWholeFileSize = uint64_t{1} << 31;

// Whole-file reading; throws EInOutError with the system's reason, also when
// the file holds more than maxSize bytes (a device such as /dev/zero never ends).
std::vector<uint8_t> ReadWholeFile(const std::string& path, uint64_t maxSize = kMaxWholeFileSize);

// Told the bytes read so far and the file's size while a file is read.
using TReadProgress = std::function<void(uint64_t done, uint64_t total)>;

// Reads a regular file whole into an image of its own (in large pages when it
// is large). The file is read up to the size it had when it was opened: bytes
// it gains meanwhile are not read. Throws EInOutError "Cannot open file" when
// the file is missing, is no regular file (a folder, a pipe, a device) or is
// larger than maxSize, and "Cannot read file" when reading fails. progress,
// when given, is called with 0 first and then after every few megabytes; it
// may raise (EAbort to stop), and the read then ends with its error. The
// image's memory goes on for padding bytes of undefined contents past its
// Size (a parser that reads ahead in blocks needs them).
TSharedImage ReadFileImage(const std::string& path, uint64_t maxSize, const TReadProgress& progress = {},
                           size_t padding = 0);

namespace sys {
class TReadFile;
}

// Reads a regular file from its start a piece at a time, for a reader that
// holds no more than a piece of it in memory. It opens and fails as
// ReadFileImage does, and reads up to the size the file had when it was opened.
class TFileReader {
 public:
  TFileReader(const std::string& path, uint64_t maxSize);
  ~TFileReader();
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;

  uint64_t Size() const { return size_; }
  // Up to size bytes: their count, 0 at the end; throws EInOutError "Cannot
  // read file".
  size_t Read(void* data, size_t size);

 private:
  std::unique_ptr<sys::TReadFile> file_;
  std::string path_;
  uint64_t size_ = 0;
  uint64_t done_ = 0;
};

// Puts a file's bytes out through a buffer of its own; handed to the writing
// callback of WriteFileAtomic and valid only during that call.
class TFileWriter {
 public:
  // Appends size bytes; throws EInOutError "Cannot write file".
  void Write(const void* data, size_t size);
  // Overwrites bytes already written, at offset from the file's start.
  void WriteAt(uint64_t offset, const void* data, size_t size);
  // The number of bytes written so far.
  uint64_t Position() const { return position_; }

 private:
  friend void WriteFileAtomic(const std::string&, const std::function<void(TFileWriter&)>&);
  // handle: the system's open file (a descriptor or a HANDLE), not owned.
  TFileWriter(intptr_t handle, std::string path);
  void Flush();
  void WriteOut(const void* data, size_t size);

  intptr_t handle_;
  std::string path_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t used_ = 0;
  uint64_t position_ = 0;
};

// Writes through a temporary file in the same folder that then replaces the
// target: write puts the bytes out, the temporary file is synced, renamed over
// the target and the folder synced, so a failure at any step (or a power cut)
// leaves either the old file or the new one whole, and no temporary file
// behind. Throws EInOutError ("Cannot create file", "Cannot write file"), and
// passes on whatever write throws, after removing the temporary file.
void WriteFileAtomic(const std::string& path, const std::function<void(TFileWriter&)>& write);
void WriteFileAtomic(const std::string& path, const void* data, size_t size);
// Creates or truncates and writes; throws EInOutError.
void WriteWholeFile(const std::string& path, const void* data, size_t size);
// Copies a file over another one, replacing it as WriteFileAtomic does;
// throws EInOutError.
void CopyFileOver(const std::string& from, const std::string& to);

// Test seam for failing disks. Every call that puts a user's file on disk
// (create, write, sync, rename, close) is counted; FailFileCall(n, error) makes
// the n-th of them from now fail with error (ENOSPC, EIO, ...; Windows fails
// with its own code for it), once. FailFileCall(0, 0) turns the seam off; FileCallCount is the
// number of calls counted since the last FailFileCall.
void FailFileCall(int n, int error);
int FileCallCount();
// Removes a file; false when there was none or it could not be removed.
bool RemoveFile(const std::string& path);
// Creates the folder and any missing parents; false on failure.
bool ForceDirectories(const std::string& path);

}  // namespace kerba
