// The texts with which the record store and the table reader report failures.
// The dataset layer puts its own prefix ("Error opening table: ", ...) before them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kerba {

// Puts the arguments, in order, in place of the "%s" and "%d" of pattern, or
// of its replacement in the installed message table (platform/MessageTable.h).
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
// A new record would need an AutoInc value beyond the largest 32-bit number.
inline constexpr const char* SAutoIncExhausted = "AutoInc field '%s' has reached its largest value %d";
// What the writer refuses, before the file is touched, because the image could
// not carry it: the first names the field and one of the reasons below.
inline constexpr const char* SFieldNotWritable = "Field '%s' cannot be written to a table file: %s";
inline constexpr const char* SNameNotWritable =
    "its qualifier holds '.' or a blank, or its name or qualifier the separator byte 0x12";
inline constexpr const char* STextNotWritable =
    "its default text holds '~', or its default or extra text the separator byte 0x12";
inline constexpr const char* SSizeNotWritable = "its kind and size have no code in a field description";
inline constexpr const char* SAnnotationNotWritable =
    "The annotation cannot be written to a table file: it is longer than 32767 characters or holds a zero byte";
inline constexpr const char* SNoFieldsForRecords = "A table without fields cannot hold records";
inline constexpr const char* SRecordIsNotFound = "Record is not found";
inline constexpr const char* SRecordHasBeenDeleted = "Record has been deleted";

}  // namespace kerba
