// Files and folders on a POSIX system, with the case-tolerant lookup of names
// that come from Windows installations.
#include "Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "Cp1251.h"
#include "Exceptions.h"
#include "MessageTable.h"
#include "PlatformMessages.h"

namespace kerba {
namespace {

// The system's reason for the last failure, in the installed language.
std::string Reason() { return std::string(LoadMessage(Utf8ToCp1251(std::strerror(errno)))); }

// what: one of the file patterns of PlatformMessages.h (path, then reason).
[[noreturn]] void Fail(const char* what, const std::string& path, const std::string& reason = Reason()) {
  throw EInOutError(FormatMessageText(what, {Utf8ToCp1251(path), reason}));
}

// ---- The calls that put files on disk, counted for the test seam ----

std::atomic<int> gCalls{0};
std::atomic<int> gFailAt{0};
std::atomic<int> gFailError{0};

// True when this call is the one the seam makes fail; errno is then set.
bool Injected() {
  const int n = ++gCalls;
  int expected = n;
  if (gFailAt.load() == n && gFailAt.compare_exchange_strong(expected, 0)) {
    errno = gFailError.load();
    return true;
  }
  return false;
}

int SysCreateTemp(char* pattern) { return Injected() ? -1 : ::mkstemp(pattern); }
int SysOpenCreate(const char* path, int flags, mode_t mode) {
  return Injected() ? -1 : ::open(path, flags, mode);
}
ssize_t SysWrite(int fd, const void* data, size_t size) { return Injected() ? -1 : ::write(fd, data, size); }
ssize_t SysWriteAt(int fd, const void* data, size_t size, off_t offset) {
  return Injected() ? -1 : ::pwrite(fd, data, size, offset);
}
int SysSync(int fd) { return Injected() ? -1 : ::fsync(fd); }
int SysRename(const char* from, const char* to) { return Injected() ? -1 : ::rename(from, to); }
// A close that fails still releases the descriptor.
int SysClose(int fd) {
  if (Injected()) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return ::close(fd);
}

// Upper-cased 1251 form of a UTF-8 name, for comparing names ignoring case.
std::string FoldName(const std::string& name) { return UpperCase(Utf8ToCp1251(name)); }

// The entry of folder whose name equals name ignoring case; empty when none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  const std::string wanted = FoldName(name);
  std::string found;
  while (dirent* e = readdir(dir)) {
    if (FoldName(e->d_name) == wanted) {
      found = e->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

void WriteAll(int fd, const void* data, size_t size, const std::string& path) {
  auto p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = SysWrite(fd, p, size);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) errno = ENOSPC;
      Fail(SCannotWriteFile, path);
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ResolvePath(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  std::string resolved = path[0] == '/' ? "/" : "";
  size_t start = path[0] == '/' ? 1 : 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (!part.empty()) {
      std::string candidate = resolved + part;
      if (!Exists(candidate)) {
        const std::string match = FindIgnoringCase(resolved.empty() ? "." : resolved, part);
        if (match.empty()) return path;
        candidate = resolved + match;
      }
      resolved = candidate;
      if (end < path.size()) resolved += '/';
    } else if (end < path.size() && !resolved.empty() && resolved.back() != '/') {
      resolved += '/';
    }
    start = end + 1;
  }
  if (!path.empty() && path.back() == '/' && (resolved.empty() || resolved.back() != '/')) resolved += '/';
  return resolved;
}

std::string PathJoin(std::string_view folder, std::string_view name) {
  std::string out = IncludeTrailingPathDelimiter(folder);
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  out += name;
  return out;
}

std::string IncludeTrailingPathDelimiter(std::string_view folder) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

std::string ExtractFileName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFilePath(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const bool hasExt = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  return std::string(hasExt ? path.substr(0, dot) : path) + std::string(ext);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, uint64_t maxSize) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(SCannotOpenFile, path);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    Fail(SCannotOpenFile, path);
  }
  const uint64_t declared = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  if (declared > maxSize) {
    ::close(fd);
    errno = EFBIG;
    Fail(SCannotOpenFile, path);
  }
  std::vector<uint8_t> data(static_cast<size_t>(declared));
  size_t done = 0;
  uint8_t more[65536];
  while (true) {
    // Past the size the file had, read into a small buffer: growing the whole
    // image only to find the end would copy it for nothing.
    const bool full = done == data.size();
    const ssize_t n = full ? ::read(fd, more, sizeof more) : ::read(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      Fail(SCannotReadFile, path);
    }
    if (n == 0) break;
    // A device or a file that keeps growing must not fill memory.
    if (done + static_cast<uint64_t>(n) > maxSize) {
      ::close(fd);
      errno = EFBIG;
      Fail(SCannotReadFile, path);
    }
    if (full) data.insert(data.end(), more, more + n);
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  data.resize(done);
  return data;
}

namespace {

// Closes a file descriptor when it goes: a progress handler may raise in the
// middle of a read.
class TFdCloser {
 public:
  explicit TFdCloser(int fd) : fd_(fd) {}
  ~TFdCloser() { ::close(fd_); }
  TFdCloser(const TFdCloser&) = delete;
  TFdCloser& operator=(const TFdCloser&) = delete;

 private:
  int fd_;
};

// A read reports its progress after each piece of this size: often enough for
// a window to stay live, seldom enough to cost nothing.
constexpr size_t kProgressPiece = size_t{8} << 20;

}  // namespace

TSharedImage ReadFileImage(const std::string& path, uint64_t maxSize, const TReadProgress& progress) {
  // Without O_NONBLOCK, opening a pipe would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Fail(SCannotOpenFile, path);
  const TFdCloser closer(fd);
  auto refuse = [&](int error) {
    if (error == 0) Fail(SCannotOpenFile, path, std::string(LoadMessage(SNotRegularFile)));
    errno = error;
    Fail(SCannotOpenFile, path);
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) refuse(errno);
  if (S_ISDIR(st.st_mode)) refuse(EISDIR);
  if (!S_ISREG(st.st_mode)) refuse(0);
  if (static_cast<uint64_t>(st.st_size) > maxSize) refuse(EFBIG);
  TSharedImage image = std::make_shared<TImageBuffer>(static_cast<size_t>(st.st_size));
  size_t done = 0;
  const size_t size = image->Size();
  if (progress) progress(0, size);
  while (done < size) {
    const size_t piece = progress ? std::min(size - done, kProgressPiece) : size - done;
    const ssize_t n = ::read(fd, image->Data() + done, piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(SCannotReadFile, path);
    }
    if (n == 0) break;  // the file shrank meanwhile: what was read is the image
    done += static_cast<size_t>(n);
    if (progress) progress(done, size);
  }
  image->Shrink(done);
  return image;
}

// ---- TFileWriter ----

namespace {

constexpr size_t kWriterBuffer = size_t{1} << 16;

// Syncs the folder of path, so that a rename in it survives a power cut. File
// systems that cannot sync a folder (EINVAL) keep their renames anyway.
void SyncFolder(const std::string& path) {
  const std::string folder = ExtractFilePath(path);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (SysSync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    Fail(SCannotWriteFile, path);
  }
  ::close(fd);
}

}  // namespace

TFileWriter::TFileWriter(int fd, std::string path)
    : fd_(fd), path_(std::move(path)), buffer_(std::make_unique_for_overwrite<uint8_t[]>(kWriterBuffer)) {}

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
  auto p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = SysWriteAt(fd_, p, size, static_cast<off_t>(offset));
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) errno = ENOSPC;
      Fail(SCannotWriteFile, path_);
    }
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
}

void TFileWriter::Flush() {
  if (used_ == 0) return;
  const size_t count = used_;
  used_ = 0;
  WriteOut(buffer_.get(), count);
}

void TFileWriter::WriteOut(const void* data, size_t size) { WriteAll(fd_, data, size, path_); }

void WriteFileAtomic(const std::string& target, const std::function<void(TFileWriter&)>& write) {
  // A link names the file it points to: that file is replaced, the link stays.
  std::string path = target;
  if (char* real = ::realpath(target.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  std::string temp = path + ".XXXXXX";
  const int fd = SysCreateTemp(temp.data());
  if (fd < 0) Fail(SCannotCreateFile, path);
  struct stat st;
  mode_t mode;
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  try {
    TFileWriter writer(fd, path);
    write(writer);
    writer.Flush();
    // The bytes are on disk before the name points at them.
    if (::fchmod(fd, mode) != 0 || SysSync(fd) != 0) Fail(SCannotWriteFile, path);
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  if (SysClose(fd) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    Fail(SCannotWriteFile, path);
  }
  if (SysRename(temp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    Fail(SCannotCreateFile, path);
  }
  SyncFolder(path);
}

void WriteFileAtomic(const std::string& path, const void* data, size_t size) {
  WriteFileAtomic(path, [&](TFileWriter& writer) { writer.Write(data, size); });
}

void WriteWholeFile(const std::string& path, const void* data, size_t size) {
  const int fd = SysOpenCreate(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail(SCannotCreateFile, path);
  try {
    WriteAll(fd, data, size, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (SysClose(fd) != 0) Fail(SCannotWriteFile, path);
}

void CopyFileOver(const std::string& from, const std::string& to) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (source < 0) Fail(SCannotOpenFile, from);
  struct stat st;
  if (::fstat(source, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(source);
    if (S_ISDIR(st.st_mode)) errno = EISDIR;
    Fail(SCannotOpenFile, from);
  }
  try {
    WriteFileAtomic(to, [&](TFileWriter& writer) {
      const size_t chunk = kWriterBuffer * 4;
      auto buffer = std::make_unique_for_overwrite<uint8_t[]>(chunk);
      // Up to the size the file had: a file that keeps growing ends there.
      uint64_t left = static_cast<uint64_t>(st.st_size);
      while (left > 0) {
        const ssize_t n = ::read(source, buffer.get(), static_cast<size_t>(std::min<uint64_t>(left, chunk)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(SCannotReadFile, from);
        if (n == 0) break;
        writer.Write(buffer.get(), static_cast<size_t>(n));
        left -= static_cast<uint64_t>(n);
      }
    });
  } catch (...) {
    ::close(source);
    throw;
  }
  ::close(source);
}

void FailFileCall(int n, int error) {
  gFailError = error;
  gFailAt = n;
  gCalls = 0;
}

int FileCallCount() { return gCalls.load(); }

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::string parent = ExtractFilePath(trimmed);
  if (!parent.empty() && parent != trimmed && !ForceDirectories(parent)) return false;
  return ::mkdir(trimmed.c_str(), 0777) == 0 || DirectoryExists(trimmed);
}

}  // namespace kerba
