// Internal to the program runners: files in and out, by UTF-8 path.
#pragma once

#include <string>

namespace kerba::test {

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

}  // namespace kerba::test
