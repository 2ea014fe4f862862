// The framework's error kinds and the helpers that raise them.
//
// A database error names the component it concerns the way framework users
// know it: "<Name>: <message>" when the component has a name, the bare message
// otherwise. Conversion errors of variants and list index errors have their own
// kinds. Texts are code page 1251 bytes.
#pragma once

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/Exceptions.h"

namespace kerba {

class TComponent;

class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// A list (fields, field definitions, field lists) indexed outside its items.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

class EVariantError : public Exception {
 public:
  using Exception::Exception;
};

// A variant that cannot take the requested type ("Could not convert variant of
// type (Null) into type (String)").
class EVariantTypeCastError : public EVariantError {
 public:
  using EVariantError::EVariantError;
};

// A variant whose value does not fit the requested type.
class EVariantOverflowError : public EVariantError {
 public:
  using EVariantError::EVariantError;
};

class EVariantBadIndexError : public EVariantError {
 public:
  using EVariantError::EVariantError;
};

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};

class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// Replaces each "%s" or "%d" of fmt (or of its replacement in the installed
// message table) by the next argument, in order; "%%" is a percent sign.
// Numbers are passed already formatted (IntToStr).
std::string FormatMessage(std::string_view fmt, std::initializer_list<std::string_view> args);

// Raises EDatabaseError with the message, prefixed by "<Name>: " when the
// component is given and has a name.
[[noreturn]] void DatabaseError(const std::string& message, const TComponent* component = nullptr);
[[noreturn]] void DatabaseErrorFmt(std::string_view fmt, std::initializer_list<std::string_view> args,
                                   const TComponent* component = nullptr);

// "List index out of bounds (index)".
[[noreturn]] void ListIndexError(long long index);

// The framework's silent abort: raises EAbort, which the application's error
// display ignores.
[[noreturn]] void Abort();

// The application's error display for an exception that a component cannot let
// propagate (a destructor writing back, for example): shows its message through
// the platform's message hook; EAbort is shown as nothing.
void ApplicationHandleException(const std::exception& error);
// Call inside a catch block: hands the exception in flight to the display above.
void ApplicationHandleCurrentException();

}  // namespace kerba
