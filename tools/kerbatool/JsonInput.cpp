#include "JsonInput.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Json.h"
#include "ToolError.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace kerba::tool {

const char* JsonTypeName(TJsonType type) {
  switch (type) {
    case TJsonType::null: return "null";
    case TJsonType::boolean: return "a boolean";
    case TJsonType::number: return "a number";
    case TJsonType::string: return "a string";
    case TJsonType::array: return "an array";
    case TJsonType::object: return "an object";
  }
  return "a value";
}

std::string JsonErrorText(simdjson::error_code code) {
  std::string text = simdjson::error_message(code);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string_view JsonNumberText(TJsonValue& value) {
  std::string_view text = value.raw_json_token();
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

bool JsonDouble(TJsonValue& value, double& result) {
  if (value.get_double().get(result) == simdjson::SUCCESS) return true;
  const std::string_view text = JsonNumberText(value);
  return IsJsonNumber(text) && JsonNumberToDouble(text, result);
}

TJsonInput::TJsonInput(kerba::TSharedImage image) : image_(std::move(image)) {
  if (std::string_view(Data(), Size()).substr(0, 3) == "\xEF\xBB\xBF") start_ = 3;
}

TJsonInput::TJsonInput(std::string_view text) : TJsonInput([&] {
  kerba::TSharedImage image = std::make_shared<kerba::TImageBuffer>(text.size() + simdjson::SIMDJSON_PADDING);
  image->Shrink(text.size());
  if (!text.empty()) std::memcpy(image->Data(), text.data(), text.size());  // an empty view may hold no address
  return image;
}()) {}

TJsonInput TJsonInput::FromFile(const std::string& path) {
  try {
    return TJsonInput(kerba::ReadFileImage(path, UINT64_MAX, {}, simdjson::SIMDJSON_PADDING));
  } catch (const kerba::EInOutError& e) {
    throw TToolError(kerba::Cp1251ToUtf8(e.Message));
  }
}

namespace {

// What a records file is read in: small enough to stay in the processor's
// caches, large enough that a read costs little beside parsing it.
constexpr size_t kLinesPiece = size_t{1} << 20;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

TJsonLines::TJsonLines(std::function<size_t(char* data, size_t size)> read)
    : read_(std::move(read)), buffer_(kLinesPiece + simdjson::SIMDJSON_PADDING) {}

TJsonLines TJsonLines::FromFile(const std::string& path) {
  try {
    auto file = std::make_shared<kerba::TFileReader>(path, UINT64_MAX);
    return TJsonLines([file](char* data, size_t size) {
      try {
        return file->Read(data, size);
      } catch (const kerba::EInOutError& e) {
        throw TToolError(kerba::Cp1251ToUtf8(e.Message));
      }
    });
  } catch (const kerba::EInOutError& e) {
    throw TToolError(kerba::Cp1251ToUtf8(e.Message));
  }
}

bool TJsonLines::Refill() {
  if (ended_) return false;
  const size_t room = buffer_.size() - simdjson::SIMDJSON_PADDING;
  if (end_ == room) {
    // Full: the unread bytes move to the front, and when they fill more than
    // half of it (a line longer than the piece), the piece doubles. Either
    // way at least half a piece is read before the next move.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    if (end_ > room / 2) buffer_.resize(2 * room + simdjson::SIMDJSON_PADDING);
  }
  const size_t n = read_(buffer_.data() + end_, buffer_.size() - simdjson::SIMDJSON_PADDING - end_);
  if (n == 0) {
    ended_ = true;
    return false;
  }
  end_ += n;
  // Only the input's first bytes can be a byte order mark.
  if (!started_ && end_ >= kByteOrderMark.size()) {
    started_ = true;
    if (std::string_view(buffer_.data(), kByteOrderMark.size()) == kByteOrderMark) begin_ = kByteOrderMark.size();
  }
  return true;
}

bool TJsonLines::Next(std::string_view& line) {
  size_t searched = begin_;
  while (true) {
    const auto* newline = static_cast<const char*>(std::memchr(buffer_.data() + searched, '\n', end_ - searched));
    if (newline != nullptr) {
      const auto end = static_cast<size_t>(newline - buffer_.data());
      line = std::string_view(buffer_.data() + begin_, end - begin_);
      begin_ = end + 1;
      started_ = true;
      return true;
    }
    // The unread bytes hold no line end: the search goes on after them (and
    // after a byte order mark dropped meanwhile).
    const size_t unread = end_ - begin_;
    if (!Refill()) break;
    searched = std::min(begin_ + unread, end_);
  }
  // The last line has no line end.
  if (begin_ == end_) return false;
  line = std::string_view(buffer_.data() + begin_, end_ - begin_);
  begin_ = end_;
  return true;
}

size_t TJsonLines::Capacity(std::string_view line) const {
  return static_cast<size_t>(buffer_.data() + end_ - line.data()) + simdjson::SIMDJSON_PADDING;
}

simdjson::error_code IterateJson(simdjson::ondemand::parser& parser, const TJsonInput& input, size_t offset,
                                 size_t length, simdjson::ondemand::document& document) {
  return parser.iterate(input.Data() + offset, length, input.Capacity(offset)).get(document);
}

simdjson::error_code IterateJson(simdjson::ondemand::parser& parser, const TJsonLines& lines,
                                 std::string_view line, simdjson::ondemand::document& document) {
  return parser.iterate(line.data(), line.size(), lines.Capacity(line)).get(document);
}

bool JsonDocumentEnded(simdjson::ondemand::document& document) {
  const char* at = nullptr;
  // The parser reports no location once it has read past the last token.
  return document.current_location().get(at) != simdjson::SUCCESS;
}

}  // namespace kerba::tool
