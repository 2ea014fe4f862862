// The texts with which the platform layer reports failures of files and of
// the program. The system's own reason (strerror) follows a file's path.
#pragma once

namespace kerba {

inline constexpr const char* SCannotOpenFile = "Cannot open file \"%s\". %s";
inline constexpr const char* SCannotReadFile = "Cannot read file \"%s\". %s";
inline constexpr const char* SCannotWriteFile = "Cannot write file \"%s\". %s";
inline constexpr const char* SCannotCreateFile = "Cannot create file \"%s\". %s";
// The reason for a path that names a pipe, a device or a socket.
inline constexpr const char* SNotRegularFile = "Not a regular file";
inline constexpr const char* SOperationAborted = "Operation aborted";
inline constexpr const char* SUnknownError = "Unknown error";

}  // namespace kerba
