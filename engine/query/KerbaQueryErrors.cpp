/*
 * Formats a message pattern with its arguments and throws it as EKerbaQueryError.
 */
#include "query/KerbaQueryErrors.h"

#include "storage/StorageMessages.h"

namespace kerba {

void QueryError(std::string_view pattern, std::initializer_list<std::string_view> args) {
  throw EKerbaQueryError(FormatStorageMessage(pattern, args));
}

}  // namespace kerba
