// The portable part of the file layer: path texts, the case-tolerant lookup,
// whole-file reads, the buffered writer and the fault seam. The system calls
// beneath them are in posix/ and win32/ (SystemFiles.h).
#include "Files.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Cp1251.h"
#include "Exceptions.h"
#include "FsPath.h"
#include "MessageTable.h"
#include "PlatformMessages.h"
#include "SystemFiles.h"

namespace kerba {
namespace {

// Reasons the file layer gives itself, in the words POSIX systems use (and
// their keys in the message table).
constexpr char kIsDirectory[] = "Is a directory";
constexpr char kTooLarge[] = "File too large";

// A read reports its progress after each piece of this size: often enough for
// a window to stay live, seldom enough to cost nothing.
constexpr size_t kProgressPiece = size_t{8} << 20;

// ---- The fault seam ----

std::atomic<int> gCalls{0};
std::atomic<int> gFailAt{0};
std::atomic<int> gFailError{0};

// Where the file name starts: after the last separator, and after the root.
size_t NameStart(std::string_view path) {
  size_t start = PathRootLength(path);
  for (size_t i = path.size(); i > start; --i) {
    if (IsPathDelimiter(path[i - 1])) return i;
  }
  return start;
}

// Refuses what is no regular file of at most maxSize bytes.
void CheckReadable(sys::TReadFile& file, const std::string& path, uint64_t maxSize, uint64_t& size) {
  sys::TFileKind kind;
  if (!file.Describe(kind, size)) FailFile(SCannotOpenFile, path);
  if (kind == sys::TFileKind::fkDirectory) FailFile(SCannotOpenFile, path, kIsDirectory);
  if (kind != sys::TFileKind::fkRegular) FailFile(SCannotOpenFile, path, SNotRegularFile);
  if (size > maxSize) FailFile(SCannotOpenFile, path, kTooLarge);
}

}  // namespace

int NextFileCallFault() {
  const int n = ++gCalls;
  int expected = n;
  if (gFailAt.load() == n && gFailAt.compare_exchange_strong(expected, 0)) return gFailError.load();
  return 0;
}

void FailFile(const char* what, const std::string& path, const std::string& reason) {
  throw EInOutError(FormatMessageText(what, {Utf8ToCp1251(path), LoadMessage(reason)}));
}

void FailFile(const char* what, const std::string& path) { FailFile(what, path, sys::LastErrorText()); }

void FailFileCall(int n, int error) {
  gFailError = error;
  gFailAt = n;
  gCalls = 0;
}

int FileCallCount() { return gCalls.load(); }

// ---- Paths ----

std::string AbsolutePath(const std::string& path) {
  const std::filesystem::path given = FsPath(path);
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(given, error);
  if (error) absolute = given;
  return Utf8Path(absolute.lexically_normal());
}

std::string ResolvePath(const std::string& path) {
  if (path.empty()) return path;
  const size_t root = PathRootLength(path);
  // Separators come out as the system writes them (Windows also takes "/").
  std::string resolved = path.substr(0, root);
  for (char& c : resolved) {
    if (IsPathDelimiter(c)) c = PathDelimiter();
  }
  size_t start = root;
  while (start < path.size()) {
    size_t end = start;
    while (end < path.size() && !IsPathDelimiter(path[end])) ++end;
    const std::string part = path.substr(start, end - start);
    if (!part.empty()) {
      const std::string name = part == "." || part == ".." ? part : sys::SpellingOnDisk(resolved, part);
      if (name.empty()) return path;
      resolved += name;
    }
    if (end < path.size()) resolved += PathDelimiter();
    start = end + 1;
  }
  return resolved;
}

std::string PathJoin(std::string_view folder, std::string_view name) {
  std::string out = IncludeTrailingPathDelimiter(folder);
  while (!name.empty() && IsPathDelimiter(name.front())) name.remove_prefix(1);
  out += name;
  return out;
}

std::string IncludeTrailingPathDelimiter(std::string_view folder) {
  std::string out(folder);
  if (out.empty() || !IsPathDelimiter(out.back())) out += PathDelimiter();
  return out;
}

std::string ExtractFileName(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string ExtractFilePath(std::string_view path) { return std::string(path.substr(0, NameStart(path))); }

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const size_t start = NameStart(path);
  const size_t dot = path.rfind('.');
  const bool hasExt = dot != std::string_view::npos && dot >= start;
  return std::string(hasExt ? path.substr(0, dot) : path) + std::string(ext);
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  std::string trimmed = path;
  while (trimmed.size() > std::max<size_t>(PathRootLength(trimmed), 1) && IsPathDelimiter(trimmed.back()))
    trimmed.pop_back();
  const std::string parent = ExtractFilePath(trimmed);
  if (!parent.empty() && parent != trimmed && !ForceDirectories(parent)) return false;
  return sys::MakeDirectory(trimmed) || DirectoryExists(trimmed);
}

// ---- Reading ----

std::vector<uint8_t> ReadWholeFile(const std::string& path, uint64_t maxSize) {
  sys::TReadFile file(path);
  if (!file.IsOpen()) FailFile(SCannotOpenFile, path);
  sys::TFileKind kind;
  uint64_t declared = 0;
  if (!file.Describe(kind, declared)) FailFile(SCannotOpenFile, path);
  if (kind != sys::TFileKind::fkRegular) declared = 0;
  if (declared > maxSize) FailFile(SCannotOpenFile, path, kTooLarge);
  std::vector<uint8_t> data(static_cast<size_t>(declared));
  size_t done = 0;
  uint8_t more[65536];
  while (true) {
    // Past the size the file had, read into a small buffer: growing the whole
    // image only to find the end would copy it for nothing.
    const bool full = done == data.size();
    const int64_t n = full ? file.Read(more, sizeof more) : file.Read(data.data() + done, data.size() - done);
    if (n < 0) FailFile(SCannotReadFile, path);
    if (n == 0) break;
    // A device or a file that keeps growing must not fill memory.
    if (done + static_cast<uint64_t>(n) > maxSize) FailFile(SCannotReadFile, path, kTooLarge);
    if (full) data.insert(data.end(), more, more + n);
    done += static_cast<size_t>(n);
  }
  data.resize(done);
  return data;
}

TFileReader::TFileReader(const std::string& path, uint64_t maxSize)
    : file_(std::make_unique<sys::TReadFile>(path)), path_(path) {
  if (!file_->IsOpen()) FailFile(SCannotOpenFile, path);
  CheckReadable(*file_, path, maxSize, size_);
}

TFileReader::~TFileReader() = default;

size_t TFileReader::Read(void* data, size_t size) {
  size = static_cast<size_t>(std::min<uint64_t>(size, size_ - done_));
  if (size == 0) return 0;
  const int64_t n = file_->Read(data, size);
  if (n < 0) FailFile(SCannotReadFile, path_);
  done_ += static_cast<uint64_t>(n);
  return static_cast<size_t>(n);  // 0: the file shrank meanwhile
}

TSharedImage ReadFileImage(const std::string& path, uint64_t maxSize, const TReadProgress& progress,
                           size_t padding) {
  TFileReader file(path, maxSize);
  const uint64_t size = file.Size();
  TSharedImage image = std::make_shared<TImageBuffer>(static_cast<size_t>(size) + padding);
  image->Shrink(static_cast<size_t>(size));
  size_t done = 0;
  if (progress) progress(0, size);
  while (done < image->Size()) {
    const size_t piece = progress ? std::min(image->Size() - done, kProgressPiece) : image->Size() - done;
    const size_t n = file.Read(image->Data() + done, piece);
    if (n == 0) break;  // the file shrank meanwhile: what was read is the image
    done += n;
    if (progress) progress(done, size);
  }
  image->Shrink(done);
  return image;
}

// ---- Writing ----

namespace {

constexpr size_t kWriterBuffer = size_t{1} << 16;

}  // namespace

TFileWriter::TFileWriter(intptr_t handle, std::string path)
    : handle_(handle), path_(std::move(path)), buffer_(std::make_unique_for_overwrite<uint8_t[]>(kWriterBuffer)) {}

void TFileWriter::Write(const void* data, size_t size) {
  position_ += size;
  if (size <= kWriterBuffer - used_) {
    if (size > 0) std::memcpy(buffer_.get() + used_, data, size);
    used_ += size;
    return;
  }
  Flush();
  // A piece as large as the buffer goes out as it is, without a copy.
  if (size >= kWriterBuffer) {
    WriteOut(data, size);
  } else {
    std::memcpy(buffer_.get(), data, size);
    used_ = size;
  }
}

void TFileWriter::WriteAt(uint64_t offset, const void* data, size_t size) {
  const uint64_t buffered = position_ - used_;
  if (offset >= buffered && offset + size <= position_) {
    std::memcpy(buffer_.get() + (offset - buffered), data, size);
    return;
  }
  Flush();
  sys::WriteAllAt(handle_, offset, data, size, path_);
}

void TFileWriter::Flush() {
  if (used_ == 0) return;
  const size_t count = used_;
  used_ = 0;
  WriteOut(buffer_.get(), count);
}

void TFileWriter::WriteOut(const void* data, size_t size) { sys::WriteAll(handle_, data, size, path_); }

void WriteFileAtomic(const std::string& path, const void* data, size_t size) {
  WriteFileAtomic(path, [&](TFileWriter& writer) { writer.Write(data, size); });
}

void CopyFileOver(const std::string& from, const std::string& to) {
  sys::TReadFile source(from);
  if (!source.IsOpen()) FailFile(SCannotOpenFile, from);
  uint64_t size = 0;
  CheckReadable(source, from, UINT64_MAX, size);
  WriteFileAtomic(to, [&](TFileWriter& writer) {
    const size_t chunk = kWriterBuffer * 4;
    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(chunk);
    // Up to the size the file had: a file that keeps growing ends there.
    uint64_t left = size;
    while (left > 0) {
      const int64_t n = source.Read(buffer.get(), static_cast<size_t>(std::min<uint64_t>(left, chunk)));
      if (n < 0) FailFile(SCannotReadFile, from);
      if (n == 0) break;
      writer.Write(buffer.get(), static_cast<size_t>(n));
      left -= static_cast<uint64_t>(n);
    }
  });
}

}  // namespace kerba
