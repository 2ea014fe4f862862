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

#include "platform/ImageBuffer.h"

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

// The double of a number value. The parser refuses numbers beyond the
// doubles, which the dump writes for infinities (1e999): those are read here.
// False when the value is no well-formed number.
bool JsonDouble(TJsonValue& value, double& result);

// A whole input with the padding the parser reads past its end. A byte order
// mark at the start is dropped. The text lives in an image of the platform's,
// in large pages when it is large: a million records read in place touch a
// few hundred pages instead of tens of thousands.
class TJsonInput {
 public:
  // A copy of text.
  explicit TJsonInput(std::string_view text);
  // The contents of the file at path; throws TToolError naming it when it
  // cannot be read.
  static TJsonInput FromFile(const std::string& path);
  TJsonInput(TJsonInput&& other) noexcept = default;
  TJsonInput& operator=(TJsonInput&&) = delete;
  TJsonInput(const TJsonInput&) = delete;
  TJsonInput& operator=(const TJsonInput&) = delete;

  const char* Data() const { return reinterpret_cast<const char*>(image_->Data()) + start_; }
  size_t Size() const { return image_->Size() - start_; }
  // Bytes that may be read from offset on: the rest of the text and the padding.
  size_t Capacity(size_t offset) const { return Size() + simdjson::SIMDJSON_PADDING - offset; }

 private:
  explicit TJsonInput(kerba::TSharedImage image);

  kerba::TSharedImage image_;
  size_t start_ = 0;
};

// Starts reading the document at [offset, offset + length) of input.
simdjson::error_code IterateJson(simdjson::ondemand::parser& parser, const TJsonInput& input, size_t offset,
                                 size_t length, simdjson::ondemand::document& document);

// Whether the whole document has been read: false when text follows the value.
bool JsonDocumentEnded(simdjson::ondemand::document& document);

}  // namespace kerba::tool
