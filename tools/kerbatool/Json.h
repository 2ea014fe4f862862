// A small JSON reader and writer for kerbatool's schemas, records and dumps.
//
// Strings are UTF-8 (the reader rejects invalid UTF-8 and lone surrogates);
// numbers keep their source text, so that 64-bit integers and doubles are read
// back exactly; object members keep their order, duplicates included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kerba::tool {

class TJsonValue {
 public:
  enum class TType { Null, Boolean, Number, String, Array, Object };
  using TMember = std::pair<std::string, TJsonValue>;

  TJsonValue() = default;
  static TJsonValue MakeBoolean(bool value);
  static TJsonValue MakeNumber(std::string text);
  static TJsonValue MakeString(std::string text);
  static TJsonValue MakeArray();
  static TJsonValue MakeObject();

  TType Type() const { return type_; }
  bool IsNull() const { return type_ == TType::Null; }
  bool IsBoolean() const { return type_ == TType::Boolean; }
  bool IsNumber() const { return type_ == TType::Number; }
  bool IsString() const { return type_ == TType::String; }
  bool IsArray() const { return type_ == TType::Array; }
  bool IsObject() const { return type_ == TType::Object; }

  bool Boolean() const { return boolean_; }
  // The number's text as it stood in the source, or the string's UTF-8 text.
  const std::string& Text() const { return text_; }
  const std::vector<TJsonValue>& Items() const { return items_; }
  std::vector<TJsonValue>& Items() { return items_; }
  const std::vector<TMember>& Members() const { return members_; }
  std::vector<TMember>& Members() { return members_; }
  // The first member of that name; nil when there is none.
  const TJsonValue* Find(std::string_view name) const;

 private:
  TType type_ = TType::Null;
  bool boolean_ = false;
  std::string text_;
  std::vector<TJsonValue> items_;
  std::vector<TMember> members_;
};

// The name of a type as messages use it ("a string", "an object", ...).
const char* JsonTypeName(TJsonValue::TType type);

// Parses one JSON text (surrounding white space allowed, nothing else after it).
// On failure returns false and error says what and where (1-based column).
bool ParseJson(std::string_view text, TJsonValue& value, std::string& error);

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
