// Reading kerbatool's JSON input (schemas, records, key values) with
// simdjson's On-Demand parser: each document is read in one pass, values in
// the order they stand, so that a record goes straight into its slots.
//
// The parser needs readable padding after the text: TJsonInput keeps a whole
// input with it, TJsonLines a piece of one, and every line of either can then
// be parsed in place.
#pragma once

#include <simdjson.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// The lines of a JSON Lines input, read a piece at a time: a records file
// of any size is never in memory whole, and no memory is taken for it beyond
// a piece and the longest line. A byte order mark at the start is dropped.
class TJsonLines {
 public:
  // read puts up to size bytes at data and returns their count, 0 at the end.
  explicit TJsonLines(std::function<size_t(char* data, size_t size)> read);
  // The lines of the file at path; throws TToolError naming it when it
  // cannot be read.
  static TJsonLines FromFile(const std::string& path);

  // The next line, without its line end; false after the last one. Valid
  // until the next call.
  bool Next(std::string_view& line);
  // Bytes that may be read from the line's start on: the line, what follows
  // it and the parser's padding.
  size_t Capacity(std::string_view line) const;

 private:
  // Keeps the unread bytes and reads more after them; false at the end.
  bool Refill();

  std::function<size_t(char*, size_t)> read_;
  std::vector<char> buffer_;  // a piece, and the padding after it
  size_t begin_ = 0;          // the first unread byte
  size_t end_ = 0;            // past the last byte read
  bool ended_ = false;
  bool started_ = false;
};

// Starts reading the document at [offset, offset + length) of input.
simdjson::error_code IterateJson(simdjson::ondemand::parser& parser, const TJsonInput& input, size_t offset,
                                 size_t length, simdjson::ondemand::document& document);
// Starts reading the document that is line of lines.
simdjson::error_code IterateJson(simdjson::ondemand::parser& parser, const TJsonLines& lines,
                                 std::string_view line, simdjson::ondemand::document& document);

// Whether the whole document has been read: false when text follows the value.
bool JsonDocumentEnded(simdjson::ondemand::document& document);

}  // namespace kerba::tool
