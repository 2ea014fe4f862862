// The errors of the filter language and their texts.
//
// The query layer sits below the dataset framework, so it cannot raise the
// framework's database errors itself: it raises EKerbaQueryError, and the
// dataset turns it into a database error with the same text (naming itself
// where the error concerns its store). An invalid wildcard mask is a general
// error (EKerbaMaskError), not a database error, and passes through unchanged.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/Exceptions.h"

namespace kerba {

// A filter text that does not scan or build, or conditions that do not fit the
// store they are prepared for or tested against.
class EKerbaQueryError : public Exception {
 public:
  using Exception::Exception;
};

// A wildcard pattern with more star steps than a mask can hold.
class EKerbaMaskError : public Exception {
 public:
  using Exception::Exception;
};

inline constexpr const char* SUnmatchedQuote = "Unmatched quote";
inline constexpr const char* SInvalidSymbol = "Invalid symbol in parameter/identificator/reserved word";
inline constexpr const char* SNotValidIdentifier = "Parameter %s is not valid identifier";
inline constexpr const char* SUnsupportedFunction = "Unsupported function %s in query";
inline constexpr const char* SSymbolInAggregate = "Symbol %s is not supported in aggregate function argument";
inline constexpr const char* SUnmatchedParentheses = "Unmatched parentheses";
inline constexpr const char* SErrorInComparison = "Error in comparison expression";
inline constexpr const char* SFilterFieldNotFound = "Field %s is not found";
inline constexpr const char* STypesNotEqual = "Types of compared fields are not equal";
inline constexpr const char* SInvalidMask = "'%s' is an invalid mask at (%d)";

// Raises EKerbaQueryError with pattern, its "%s" and "%d" replaced by args in order.
[[noreturn]] void QueryError(std::string_view pattern, std::initializer_list<std::string_view> args = {});

}  // namespace kerba
