// Files and folders on a POSIX system: the calls beneath the portable file
// layer, and the crash-safe replacement of a file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/PlatformMessages.h"
#include "platform/SystemFiles.h"

namespace kerba {
namespace {

// ---- The calls that put files on disk, counted for the test seam ----

// True when this call is the one the seam makes fail; errno is then set.
bool Injected() {
  const int error = NextFileCallFault();
  if (error == 0) return false;
  sys::SetInjectedError(error);
  return true;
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
    FailFile(SCannotWriteFile, path);
  }
  ::close(fd);
}

}  // namespace

namespace sys {

std::string LastErrorText() { return Utf8ToCp1251(std::strerror(errno)); }

void SetInjectedError(int error) { errno = error; }

TReadFile::TReadFile(const std::string& path) {
  // Without O_NONBLOCK, opening a pipe would wait for a writer; once open,
  // reads wait as usual.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  handle_ = fd;
}

TReadFile::~TReadFile() {
  if (handle_ >= 0) {
    const int saved = errno;  // a reason being reported stays the reason
    ::close(static_cast<int>(handle_));
    errno = saved;
  }
}

bool TReadFile::IsOpen() const { return handle_ >= 0; }

bool TReadFile::Describe(TFileKind& kind, uint64_t& size) const {
  struct stat st;
  if (::fstat(static_cast<int>(handle_), &st) != 0) return false;
  kind = S_ISREG(st.st_mode) ? TFileKind::fkRegular : S_ISDIR(st.st_mode) ? TFileKind::fkDirectory : TFileKind::fkOther;
  size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  return true;
}

int64_t TReadFile::Read(void* data, size_t size) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), data, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

void WriteAll(intptr_t handle, const void* data, size_t size, const std::string& path) {
  auto p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = SysWrite(static_cast<int>(handle), p, size);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) errno = ENOSPC;
      FailFile(SCannotWriteFile, path);
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void WriteAllAt(intptr_t handle, uint64_t offset, const void* data, size_t size, const std::string& path) {
  auto p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = SysWriteAt(static_cast<int>(handle), p, size, static_cast<off_t>(offset));
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) errno = ENOSPC;
      FailFile(SCannotWriteFile, path);
    }
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string SpellingOnDisk(const std::string& folder, const std::string& name) {
  if (Exists(folder + name)) return name;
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

bool MakeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

}  // namespace sys

char PathDelimiter() { return '/'; }

bool IsPathDelimiter(char c) { return c == '/'; }

size_t PathRootLength(std::string_view path) { return !path.empty() && path[0] == '/' ? 1 : 0; }

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void WriteFileAtomic(const std::string& target, const std::function<void(TFileWriter&)>& write) {
  // A link names the file it points to: that file is replaced, the link stays.
  std::string path = target;
  if (char* real = ::realpath(target.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  std::string temp = path + ".XXXXXX";
  const int fd = SysCreateTemp(temp.data());
  if (fd < 0) FailFile(SCannotCreateFile, path);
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
    if (::fchmod(fd, mode) != 0 || SysSync(fd) != 0) FailFile(SCannotWriteFile, path);
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  if (SysClose(fd) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    FailFile(SCannotWriteFile, path);
  }
  if (SysRename(temp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    FailFile(SCannotCreateFile, path);
  }
  SyncFolder(path);
}

void WriteWholeFile(const std::string& path, const void* data, size_t size) {
  const int fd = SysOpenCreate(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) FailFile(SCannotCreateFile, path);
  try {
    sys::WriteAll(fd, data, size, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (SysClose(fd) != 0) FailFile(SCannotWriteFile, path);
}

}  // namespace kerba
