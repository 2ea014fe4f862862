#include "VirtualStore.h"

#include <cstdlib>

namespace kavri {
namespace {

// Windows' path with "\" between its parts and no "\" at its end.
std::string Normalised(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

// Whether path is folder or lies inside it; letter case of ASCII ignored
// (the names of these folders are ASCII on every Windows).
bool Inside(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.size() <= folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(path[i]) != lower(folder[i])) return false;
  }
  return path[folder.size()] == '\\';
}

}  // namespace

TVirtualStoreFolders SystemVirtualStoreFolders() {
  TVirtualStoreFolders folders;
  for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
      folders.Protected.push_back(Normalised(value));
  if (const char* local = std::getenv("LOCALAPPDATA"); local != nullptr && *local != '\0')
    folders.Store = Normalised(local) + "\\VirtualStore";
  return folders;
}

std::optional<std::string> VirtualStorePath(const std::string& file, const TVirtualStoreFolders& folders) {
  if (folders.Store.empty()) return std::nullopt;
  const std::string path = Normalised(file);
  // "C:\Program Files\Kavri2\..." is kept as "<Store>\Program Files\Kavri2\...".
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return std::nullopt;
  for (const std::string& folder : folders.Protected)
    if (Inside(path, folder)) return folders.Store + path.substr(2);
  return std::nullopt;
}

}  // namespace kavri
