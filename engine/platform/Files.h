// Files and folders. Paths are UTF-8 with "/" as the separator.
//
// Kavri folders are copied from Windows machines, where names ignore letter case:
// the Resolve functions find a folder or file whose name differs only in case when
// the exact name is missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kerba {

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// The path as it exists on disk, each component matched exactly first and then
// ignoring case (ASCII and Cyrillic); the input unchanged when nothing matches.
std::string ResolvePath(const std::string& path);

// Joins with exactly one "/" between the parts.
std::string PathJoin(std::string_view folder, std::string_view name);
std::string IncludeTrailingPathDelimiter(std::string_view folder);
std::string ExtractFileName(std::string_view path);
std::string ExtractFilePath(std::string_view path);  // with its trailing "/"
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// Whole-file reading; throws EInOutError with the system's reason.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
// Writes through a temporary file in the same folder that then replaces the
// target, so a failure leaves the old file as it was; throws EInOutError.
void WriteFileAtomic(const std::string& path, const void* data, size_t size);
// Creates or truncates and writes; throws EInOutError.
void WriteWholeFile(const std::string& path, const void* data, size_t size);
// Copies a file over an existing one; throws EInOutError.
void CopyFileOver(const std::string& from, const std::string& to);
// Creates the folder and any missing parents; false on failure.
bool ForceDirectories(const std::string& path);

}  // namespace kerba
