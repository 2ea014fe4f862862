/*
 * Formats storage messages by passing the pattern and arguments to the platform's message
 * formatter.
 */
#include "storage/StorageMessages.h"

#include "platform/MessageTable.h"

namespace kerba {

std::string FormatStorageMessage(std::string_view pattern, std::initializer_list<std::string_view> args) {
  return FormatMessageText(pattern, args);
}

}  // namespace kerba
