// Writing kerbatool's JSON (dumps and schemas), and the numbers of number
// texts: the dump writes infinities as 1e999, which the JSON parser refuses as
// a double, so such a text is read here (see JsonInput.h for the reading).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kerba::tool {

// Whether text is exactly one JSON number (RFC 8259 grammar).
bool IsJsonNumber(std::string_view text);

// Numbers of a JSON number text. False when the text is not an integer that
// fits, or (for doubles) not a number; overflowing doubles become infinities.
bool JsonNumberToInt64(std::string_view text, int64_t& value);
bool JsonNumberToDouble(std::string_view text, double& value);

// Writing: a UTF-8 text as a JSON string (quotes included), escaping only what
// JSON requires; the shortest number text that reads back to the same double
// (infinities as 1e999 and -1e999, which read back as infinities; NaN as null).
void AppendJsonString(std::string& out, std::string_view utf8);
void AppendJsonDouble(std::string& out, double value);
void AppendJsonInteger(std::string& out, int64_t value);

}  // namespace kerba::tool
