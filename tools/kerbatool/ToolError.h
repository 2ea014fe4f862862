// The error a kerbatool command ends with: a UTF-8 message for standard error
// and the exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace kerba::tool {

inline constexpr int kExitError = 1;
inline constexpr int kExitUsage = 2;
// find found no record.
inline constexpr int kExitNotFound = 3;

class TToolError : public std::runtime_error {
 public:
  explicit TToolError(const std::string& message, int status = kExitError)
      : std::runtime_error(message), Status(status) {}
  int Status;
};

}  // namespace kerba::tool
