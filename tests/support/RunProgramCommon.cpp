// What both systems' program runners share: the captured files.
#include "support/RunProgramCommon.h"

#include <fstream>
#include <sstream>

#include "platform/FsPath.h"

namespace kerba::test {

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(FsPath(path), std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kerba::test
