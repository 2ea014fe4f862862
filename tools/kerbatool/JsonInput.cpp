#include "JsonInput.h"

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

simdjson::error_code IterateJson(simdjson::ondemand::parser& parser, const TJsonInput& input, size_t offset,
                                 size_t length, simdjson::ondemand::document& document) {
  return parser.iterate(input.Data() + offset, length, input.Capacity(offset)).get(document);
}

bool JsonDocumentEnded(simdjson::ondemand::document& document) {
  const char* at = nullptr;
  // The parser reports no location once it has read past the last token.
  return document.current_location().get(at) != simdjson::SUCCESS;
}

}  // namespace kerba::tool
