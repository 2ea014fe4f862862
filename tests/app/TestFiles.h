// Temporary folders and whole-file helpers for the converter's tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/FsPath.h"
#include "support/ScratchFolder.h"

namespace kavri::test {

// A scratch folder; dir / "a/b" is a path inside it in the system's syntax.
class TempDir {
 public:
  const std::string& Path() const { return folder_.Root(); }
  std::string operator/(const std::string& relative) const { return folder_.Path(relative); }

 private:
  kerba::test::TScratchFolder folder_{"kavri-app"};
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(kerba::FsPath(path).parent_path());
  std::ofstream out(kerba::FsPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(kerba::FsPath(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The path with every "/" written as the system's separator, as the
// converter writes the paths it makes.
inline std::string Native(const std::string& path) { return kerba::test::SystemPath(path); }

inline bool Exists(const std::string& path) { return std::filesystem::exists(kerba::FsPath(path)); }

}  // namespace kavri::test
