// The writer escapes only what JSON requires and leaves every other character
// as UTF-8.
#include "Json.h"

#include <charconv>
#include <cmath>
#include <system_error>


namespace kerba::tool {

namespace {

// When from_chars finds a double out of range, whether it overflowed (rather
// than underflowed): the decimal exponent of its first significant digit.
bool Overflows(std::string_view text) {
  // Skips a leading minus; the sign does not decide whether the magnitude is too large or too
  // small.
  size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  long long magnitude = 0;
  bool significant = false;
  // In the integer part, each digit from the first nonzero one on adds one to magnitude.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (text[i] != '0') significant = true;
    if (significant) ++magnitude;
  }
  if (i < text.size() && text[i] == '.') {
    // In the fraction, each zero before the first significant digit lowers magnitude by one; the
    // digits after it change nothing.
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (significant) continue;
      if (text[i] != '0') significant = true;
      else --magnitude;
    }
  }
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // Exponent digits stop accumulating once the value reaches one million, so a long exponent
    // cannot overflow long long.
    for (; i < text.size(); ++i)
      if (exponent < 1000000) exponent = exponent * 10 + (text[i] - '0');
    if (negative) exponent = -exponent;
  }
  // Example: "1e400" gives 1 + 400 > 0, an overflow. "0.001e-400" gives -2 - 400, an underflow.
  return magnitude + exponent > 0;
}

}  // namespace

// Follows the strict JSON number grammar: an optional minus, then a lone 0 or digits. So "01",
// "+1", ".5", "1." and the empty text all fail.
bool IsJsonNumber(std::string_view text) {
  size_t i = 0;
  const auto digits = [&] {
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0') ++i;
  else if (!digits()) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

bool JsonNumberToInt64(std::string_view text, int64_t& value) {
  // A fraction or exponent, even "1.0" or "1e2", is left to JsonNumberToDouble. A value beyond
  // int64 makes from_chars report out of range, and this returns false.
  if (text.find_first_of(".eE") != std::string_view::npos) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool JsonNumberToDouble(std::string_view text, double& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return false;
  // from_chars leaves value unmodified when the result is out of range, so it is set here. "1e999"
  // becomes infinity and "-1e-999" becomes -0.0.
  if (ec == std::errc::result_out_of_range) {
    const bool negative = !text.empty() && text[0] == '-';
    value = Overflows(text) ? HUGE_VAL : 0.0;
    if (negative) value = -value;
    return true;
  }
  return ec == std::errc();
}

void AppendJsonString(std::string& out, std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : utf8) {
    const auto c = static_cast<uint8_t>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void AppendJsonDouble(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "null";  // JSON has no NaN
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-1e999" : "1e999";
    return;
  }
  char buffer[64];
  // to_chars without a format writes the shortest text that reads back to the same double, well
  // within 64 bytes.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendJsonInteger(std::string& out, int64_t value) {
  char buffer[32];
  // An int64 with its sign needs at most 20 characters, so 32 bytes suffice.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace kerba::tool
