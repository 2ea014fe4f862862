// std::filesystem paths from the UTF-8 texts the engine carries, and back.
//
// The narrow forms of std::filesystem (path(std::string), path::string())
// use the system's code page on Windows, not UTF-8: convert through these.
#pragma once

#include <filesystem>
#include <string>

namespace kerba {

inline std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace kerba
