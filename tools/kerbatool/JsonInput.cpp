#include "JsonInput.h"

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

TJsonInput::TJsonInput(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  text_ = simdjson::padded_string(text);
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
