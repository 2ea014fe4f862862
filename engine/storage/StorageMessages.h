// The texts with which the record store and the table reader report failures.
// The dataset layer puts its own prefix ("Error opening table: ", ...) before them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kerba {

// Puts the arguments, in order, in place of the "%s" and "%d" of pattern.
std::string FormatStorageMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

inline constexpr const char* SBufferCorruption = "Buffer structure corruption!";
inline constexpr const char* SInvalidTablePassword = "Invalid password. Table cannot be open";
inline constexpr const char* SFieldDescriptionError =
    "Error in buffer structure (field description section)";
inline constexpr const char* SFieldWrongLength = "Field '%s' has wrong length %d in record %d";
inline constexpr const char* SStringFieldWrongLength =
    "String field '%s' has wrong length %d in record %d";
inline constexpr const char* SBlobFieldWrongLength = "BLOB field '%s' has wrong length %d in record %d";
inline constexpr const char* SUnexpectedEndOfBuffer = "Unexpected end of buffer";
inline constexpr const char* SRecordCountMismatch =
    "Number of records read (%d) does not match declared record count (%d)";
// The annotation runs past the end of the image.
inline constexpr const char* SStreamReadError = "Stream read error";
inline constexpr const char* SRecordIsNotFound = "Record is not found";
inline constexpr const char* SRecordHasBeenDeleted = "Record has been deleted";
// A new record in a table whose AutoInc field already holds the largest value.
inline constexpr const char* SAutoIncExhausted = "AutoInc field '%s' has no value left for a new record";

}  // namespace kerba
