/*
 * Answers which file a path names on a POSIX system: whether an entry exists, whether two paths
 * reach one file (same device and inode), and where a symbolic link leads.
 */
#include "platform/FileIdentity.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace kerba {

bool EntryExists(const std::string& path) {
  // lstat does not follow links, so a dangling link still counts as an entry.
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string LinkTarget(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  // A dangling link names no table; opening it reports the missing file.
  return error ? path : target.string();
}

}  // namespace kerba
