// The JSON reader is a recursive descent over the text with a depth limit, so
// that a hostile file cannot exhaust the stack; the writer escapes only what
// JSON requires and leaves every other character as UTF-8.
#include "Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "platform/Cp1251.h"

namespace kerba::tool {

TJsonValue TJsonValue::MakeBoolean(bool value) {
  TJsonValue v;
  v.type_ = TType::Boolean;
  v.boolean_ = value;
  return v;
}

TJsonValue TJsonValue::MakeNumber(std::string text) {
  TJsonValue v;
  v.type_ = TType::Number;
  v.text_ = std::move(text);
  return v;
}

TJsonValue TJsonValue::MakeString(std::string text) {
  TJsonValue v;
  v.type_ = TType::String;
  v.text_ = std::move(text);
  return v;
}

TJsonValue TJsonValue::MakeArray() {
  TJsonValue v;
  v.type_ = TType::Array;
  return v;
}

TJsonValue TJsonValue::MakeObject() {
  TJsonValue v;
  v.type_ = TType::Object;
  return v;
}

const TJsonValue* TJsonValue::Find(std::string_view name) const {
  for (const TMember& m : members_)
    if (m.first == name) return &m.second;
  return nullptr;
}

const char* JsonTypeName(TJsonValue::TType type) {
  switch (type) {
    case TJsonValue::TType::Null: return "null";
    case TJsonValue::TType::Boolean: return "a boolean";
    case TJsonValue::TType::Number: return "a number";
    case TJsonValue::TType::String: return "a string";
    case TJsonValue::TType::Array: return "an array";
    case TJsonValue::TType::Object: return "an object";
  }
  return "a value";
}

namespace {

constexpr int kMaxDepth = 200;

// The length of the well-formed UTF-8 sequence at the start of s (lead byte
// at or above 0x80), or 0 when it is not one (overlong forms, surrogates and
// code points above U+10FFFF are not).
size_t Utf8SequenceLength(std::string_view s) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const auto cont = [&](size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
  const uint8_t b0 = byte(0);
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (b0 == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
    if (b0 == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (b0 == 0xF0 && byte(1) < 0x90) return 0;   // overlong
    if (b0 == 0xF4 && byte(1) >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

class TParser {
 public:
  explicit TParser(std::string_view text) : text_(text) {}

  bool ParseDocument(TJsonValue& value, std::string& error) {
    SkipSpace();
    if (!ParseValue(value, 0)) {
      error = Where();
      return false;
    }
    SkipSpace();
    if (pos_ != text_.size()) {
      Fail("unexpected text after the value");
      error = Where();
      return false;
    }
    return true;
  }

 private:
  bool Fail(const char* what) {
    if (error_.empty()) {
      error_ = what;
      errorPos_ = pos_;
    }
    return false;
  }

  std::string Where() const {
    return error_ + " at column " + std::to_string(errorPos_ + 1);
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return text_[pos_]; }

  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++pos_;
  }

  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return Fail("invalid literal");
    pos_ += word.size();
    return true;
  }

  bool ParseValue(TJsonValue& value, int depth) {
    if (depth > kMaxDepth) return Fail("nesting too deep");
    if (AtEnd()) return Fail("unexpected end of text");
    switch (Peek()) {
      case 'n': value = TJsonValue(); return Literal("null");
      case 't': value = TJsonValue::MakeBoolean(true); return Literal("true");
      case 'f': value = TJsonValue::MakeBoolean(false); return Literal("false");
      case '"': {
        std::string s;
        if (!ParseString(s)) return false;
        value = TJsonValue::MakeString(std::move(s));
        return true;
      }
      case '[': return ParseArray(value, depth);
      case '{': return ParseObject(value, depth);
      default: return ParseNumber(value);
    }
  }

  bool Digits() {
    const size_t start = pos_;
    while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++pos_;
    return pos_ > start;
  }

  bool ParseNumber(TJsonValue& value) {
    const size_t start = pos_;
    if (Peek() == '-') ++pos_;
    if (AtEnd()) return Fail("invalid number");
    if (Peek() == '0') {
      ++pos_;
    } else if (!Digits()) {
      return Fail(pos_ == start ? "unexpected character" : "invalid number");
    }
    if (!AtEnd() && Peek() == '.') {
      ++pos_;
      if (!Digits()) return Fail("invalid number");
    }
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      ++pos_;
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++pos_;
      if (!Digits()) return Fail("invalid number");
    }
    value = TJsonValue::MakeNumber(std::string(text_.substr(start, pos_ - start)));
    return true;
  }

  bool Hex4(uint32_t& cp) {
    if (text_.size() - pos_ < 4) return Fail("invalid \\u escape");
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_ + i];
      cp <<= 4;
      if (c >= '0' && c <= '9') cp |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') cp |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') cp |= static_cast<uint32_t>(c - 'A' + 10);
      else return Fail("invalid \\u escape");
    }
    pos_ += 4;
    return true;
  }

  bool Escape(std::string& out) {
    ++pos_;  // the backslash
    if (AtEnd()) return Fail("unterminated string");
    const char c = Peek();
    ++pos_;
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: --pos_; return Fail("invalid escape");
    }
    uint32_t cp = 0;
    if (!Hex4(cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return Fail("lone low surrogate");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (text_.substr(pos_, 2) != "\\u") return Fail("high surrogate without its low half");
      pos_ += 2;
      uint32_t low = 0;
      if (!Hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return Fail("high surrogate without its low half");
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, cp);
    return true;
  }

  bool ParseString(std::string& out) {
    ++pos_;  // the opening quote
    for (;;) {
      if (AtEnd()) return Fail("unterminated string");
      const auto c = static_cast<uint8_t>(Peek());
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c == '\\') {
        if (!Escape(out)) return false;
      } else if (c < 0x20) {
        return Fail("control character in string");
      } else if (c < 0x80) {
        out += static_cast<char>(c);
        ++pos_;
      } else {
        const size_t n = Utf8SequenceLength(text_.substr(pos_));
        if (n == 0) return Fail("invalid UTF-8");
        out.append(text_.substr(pos_, n));
        pos_ += n;
      }
    }
  }

  bool ParseArray(TJsonValue& value, int depth) {
    value = TJsonValue::MakeArray();
    return ParseItems(']', "unterminated array", "expected ',' or ']'", [&] {
      TJsonValue item;
      if (!ParseValue(item, depth + 1)) return false;
      value.Items().push_back(std::move(item));
      return true;
    });
  }

  bool ParseObject(TJsonValue& value, int depth) {
    value = TJsonValue::MakeObject();
    return ParseItems('}', "unterminated object", "expected ',' or '}'", [&] {
      if (AtEnd() || Peek() != '"') return Fail("expected a member name");
      std::string name;
      if (!ParseString(name)) return false;
      SkipSpace();
      if (AtEnd() || Peek() != ':') return Fail("expected ':'");
      ++pos_;
      SkipSpace();
      TJsonValue member;
      if (!ParseValue(member, depth + 1)) return false;
      value.Members().emplace_back(std::move(name), std::move(member));
      return true;
    });
  }

  // The items of an array or the members of an object, from the opening
  // bracket on: none, or parseItem's ones separated by commas, up to close.
  template <typename TParseItem>
  bool ParseItems(char close, const char* unterminated, const char* expected, TParseItem parseItem) {
    ++pos_;
    SkipSpace();
    if (!AtEnd() && Peek() == close) {
      ++pos_;
      return true;
    }
    for (;;) {
      SkipSpace();
      if (!parseItem()) return false;
      SkipSpace();
      if (AtEnd()) return Fail(unterminated);
      if (Peek() == close) {
        ++pos_;
        return true;
      }
      if (Peek() != ',') return Fail(expected);
      ++pos_;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::string error_;
  size_t errorPos_ = 0;
};

// When from_chars finds a double out of range, whether it overflowed (rather
// than underflowed): the decimal exponent of its first significant digit.
bool Overflows(std::string_view text) {
  size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  long long magnitude = 0;
  bool significant = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (text[i] != '0') significant = true;
    if (significant) ++magnitude;
  }
  if (i < text.size() && text[i] == '.') {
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
    for (; i < text.size(); ++i)
      if (exponent < 1000000) exponent = exponent * 10 + (text[i] - '0');
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent > 0;
}

}  // namespace

bool ParseJson(std::string_view text, TJsonValue& value, std::string& error) {
  error.clear();
  TParser parser(text);
  return parser.ParseDocument(value, error);
}

bool JsonNumberToInt64(std::string_view text, int64_t& value) {
  if (text.find_first_of(".eE") != std::string_view::npos) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool JsonNumberToDouble(std::string_view text, double& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return false;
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
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendJsonInteger(std::string& out, int64_t value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace kerba::tool
