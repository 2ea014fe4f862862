// The engine's error kinds that do not belong to the database framework.
// Every message is a text in code page 1251, as the engine carries all its texts.
#pragma once

#include <exception>
#include <string>

#include "MessageTable.h"
#include "PlatformMessages.h"

namespace kerba {

// The root of every error the engine raises; Message is what the user is
// shown, in the language of the installed message table (MessageTable.h).
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(LocalizeMessage(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  std::string Message;
};

// A text that should have been a number, a date or a time, and is not.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A file or folder operation of the platform failed.
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// The user chose to stop a lengthy operation (a prompt answered with Cancel).
class EAbort : public Exception {
 public:
  EAbort() : Exception(SOperationAborted) {}
};

}  // namespace kerba
