// A fresh folder for one test, under the system's folder for temporary files,
// removed with all it holds when the object goes. Works the same on every
// system; paths are UTF-8 in the system's syntax.
#pragma once

#include <filesystem>
#include <string>

namespace kerba::test {

class TScratchFolder {
 public:
  explicit TScratchFolder(const std::string& prefix = "kavri-test");
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  // The folder, without a separator at its end.
  const std::string& Root() const { return root_; }
  // The folder, then the system's separator, then name; "/" inside name is
  // written as the system's separator.
  std::string Path(const std::string& name) const;

 private:
  std::string root_;
};

// A UTF-8 path with every "/" written as the system's separator.
std::string SystemPath(std::string path);

}  // namespace kerba::test
