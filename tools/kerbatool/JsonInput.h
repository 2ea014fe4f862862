// Reading kerbatool's JSON input (schemas, records, key values) with
// simdjson's On-Demand parser: each document is read in one pass, values in
// the order they stand, so that a record goes straight into its slots.
//
// The parser needs readable padding after the text: TJsonInput keeps a whole
// input with it, and every line of it can then be parsed in place.
#pragma once

#include <simdjson.h>

#include <string>
#include <string_view>

namespace kerba::tool {

using TJsonValue = simdjson::ondemand::value;
using TJsonType = simdjson::ondemand::json_type;

// The name of a type as messages use it ("a string", "an object", ...).
const char* JsonTypeName(TJsonType type);

// The parser's reason for an error code, as messages show it.
std::string JsonErrorText(simdjson::error_code code);

// The text of a number value as it stands in the input, without the white
// space after it. Valid while the input lives.
std::string_view JsonNumberText(TJsonValue& value);

// A text with the padding the parser reads past its end. A byte order mark
// at the start is dropped.
class TJsonInput {
 public:
  explicit TJsonInput(std::string_view text);
  const char* Data() const { return text_.data(); }
  size_t Size() const { return text_.size(); }
  // Bytes that may be read from offset on: the rest of the text and the padding.
  size_t Capacity(size_t offset) const { return text_.size() + simdjson::SIMDJSON_PADDING - offset; }

 private:
  simdjson::padded_string text_;
};

// Starts reading the document at [offset, offset + length) of input.
simdjson::error_code IterateJson(simdjson::ondemand::parser& parser, const TJsonInput& input, size_t offset,
                                 size_t length, simdjson::ondemand::document& document);

// Whether the whole document has been read: false when text follows the value.
bool JsonDocumentEnded(simdjson::ondemand::document& document);

}  // namespace kerba::tool
