/*
 * Builds a table's file path from its database's folder and its name, and finds that path on disk
 * when only the letter case differs.
 */
#include "components/KerbaTablePath.h"

#include "platform/Files.h"

namespace kerba {

// For example, "sub/a.d" has the file part "a.d", which is shorter than the whole name, so it
// counts as having a folder part.
bool HasFolderPart(std::string_view name) { return PathRootLength(name) > 0 || ExtractFileName(name).size() < name.size(); }

std::string FileNamePart(std::string_view name) { return ExtractFileName(name); }

std::string ComposeTablePath(std::string_view folder, std::string_view name) {
  if (folder.empty() || HasFolderPart(name)) return std::string(name);
  return IncludeTrailingPathDelimiter(folder) + std::string(name);
}

std::string ResolveTablePath(const std::string& path) {
  if (path.empty()) return path;
  std::string resolved = ResolvePath(path);
  // When the path resolved to another spelling or exists exactly as given, that result is used.
  if (resolved != path || FileExists(path) || DirectoryExists(path)) return resolved;
  // The file is missing under every spelling: find its folder at least.
  const std::string folder = ExtractFilePath(path);
  // A bare file name or a path in the root has no folder to match, so it is returned unchanged.
  if (folder.empty() || folder.size() == PathRootLength(folder)) return path;
  return ResolvePath(folder) + ExtractFileName(path);
}

}  // namespace kerba
