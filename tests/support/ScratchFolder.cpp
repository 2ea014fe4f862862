/*
 * Creates a uniquely named folder under the system's folder for temporary files, trying up to 100
 * random names, and removes it with all it holds when the object is destroyed. Path joins a name,
 * with its "/" turned into the system's separator, onto that root.
 */
#include "support/ScratchFolder.h"

#include <random>
#include <stdexcept>
#include <system_error>

#include "platform/Files.h"
#include "platform/FsPath.h"

namespace kerba::test {

TScratchFolder::TScratchFolder(const std::string& prefix) {
  std::random_device random;
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The name is the prefix, a dash and a random number below 100000000, such as
    // "kavri-run-4821".
    const std::filesystem::path candidate = temp / FsPath(prefix + "-" + std::to_string(random() % 100000000));
    std::error_code error;
    // create_directory is false when the folder was there already: another test's.
    if (std::filesystem::create_directory(candidate, error)) {
      root_ = Utf8Path(candidate);
      return;
    }
  }
  throw std::runtime_error("no scratch folder could be made in " + Utf8Path(temp));
}

TScratchFolder::~TScratchFolder() {
  std::error_code ignored;
  // The error_code form of remove_all reports failure instead of throwing, so the destructor
  // cannot throw.
  std::filesystem::remove_all(FsPath(root_), ignored);
}

std::string TScratchFolder::Path(const std::string& name) const { return PathJoin(root_, SystemPath(name)); }

std::string SystemPath(std::string path) {
  for (char& c : path) {
    if (IsPathDelimiter(c)) c = PathDelimiter();
  }
  return path;
}

}  // namespace kerba::test
