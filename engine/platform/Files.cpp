// Files and folders on a POSIX system, with the case-tolerant lookup of names
// that come from Windows installations.
#include "Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "Cp1251.h"
#include "Exceptions.h"

namespace kerba {
namespace {

std::string Reason() { return Utf8ToCp1251(std::strerror(errno)); }

[[noreturn]] void Fail(const char* what, const std::string& path) {
  const std::string reason = Reason();
  throw EInOutError(std::string(what) + " \"" + Utf8ToCp1251(path) + "\". " + reason);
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
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write file", path);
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

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("Cannot open file", path);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    Fail("Cannot open file", path);
  }
  std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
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
      Fail("Cannot read file", path);
    }
    if (n == 0) break;
    if (full) data.insert(data.end(), more, more + n);
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  data.resize(done);
  return data;
}

void WriteFileAtomic(const std::string& target, const void* data, size_t size) {
  // A link names the file it points to: that file is replaced, the link stays.
  std::string path = target;
  if (char* real = ::realpath(target.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) Fail("Cannot create file", path);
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
    WriteAll(fd, data, size, path);
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) Fail("Cannot write file", path);
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    Fail("Cannot write file", path);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    Fail("Cannot create file", path);
  }
}

void WriteWholeFile(const std::string& path, const void* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail("Cannot create file", path);
  try {
    WriteAll(fd, data, size, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) Fail("Cannot write file", path);
}

void CopyFileOver(const std::string& from, const std::string& to) {
  const std::vector<uint8_t> data = ReadWholeFile(from);
  WriteWholeFile(to, data.data(), data.size());
}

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
