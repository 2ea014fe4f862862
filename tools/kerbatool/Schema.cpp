/*
 * Turns a JSON list of field entries into table field descriptions, and writes fields back as such
 * a list. ParseSchema walks the array and hands each entry to ParseField. ParseField gathers the
 * entry's members through ReadMembers, then checks name, kind and size in that order, because the
 * size rules depend on the kind. SchemaText converts each text to code page 1251. Every problem
 * ends in a TToolError naming the one-based field number, and the whole list is refused when names
 * repeat or the descriptions together outgrow the table file's section.
 */
#include "Schema.h"

#include <optional>

#include "ToolError.h"
#include "platform/Cp1251.h"

namespace kerba::tool {
namespace {

// The table file keeps field descriptions in a section shorter than this.
constexpr size_t kMaxDescriptionLength = 99999;

// index counts from zero and the message from one, so the first entry reads "field 1".
[[noreturn]] void Fail(size_t index, const std::string& what) {
  throw TToolError("schema: field " + std::to_string(index + 1) + ": " + what);
}

[[noreturn]] void FailJson(simdjson::error_code code) { throw TToolError("schema: " + JsonErrorText(code)); }

// Unwraps a simdjson result, turning any error code into the schema's TToolError instead of
// returning a partial value.
template <typename T>
T Take(simdjson::simdjson_result<T>&& result) {
  T value;
  if (const auto code = std::move(result).get(value)) FailJson(code);
  return value;
}

// A text of the schema in code page 1251; bytes that end or separate entries
// of the description section cannot be part of it.
std::string SchemaText(size_t index, std::string_view utf8, const char* member, const char* forbidden) {
  // The conversion runs first, so the byte checks see code page 1251 bytes. Each byte is checked
  // against the fixed control bytes and against every character of forbidden, which is empty when
  // there is no further limit.
  bool clean = true;
  std::string text = Utf8ToCp1251(utf8, &clean);
  if (!clean) Fail(index, std::string("\"") + member + "\" has characters outside code page 1251");
  for (const char c : text) {
    if (c == '\0' || c == 0x12 || c == 0x14)
      Fail(index, std::string("\"") + member + "\" holds a control character a table file cannot keep");
    for (const char* f = forbidden; *f; ++f)
      if (c == *f) Fail(index, std::string("\"") + member + "\" cannot contain '" + *f + "'");
  }
  return text;
}

// Lists the names of kind values 1 through 16, comma separated, for the messages that ask for a
// valid kind.
std::string KindList() {
  std::string list;
  for (int k = 1; k <= 16; ++k) list += std::string(k > 1 ? ", " : "") + KindName(static_cast<TKerbaFieldKind>(k));
  return list;
}

// The members of one field entry as they stand; nullopt when not given (a
// size given as null counts as not given).
struct TFieldMembers {
  std::optional<std::string> Name, Kind, Default, Extra, Qualifier;
  std::optional<std::string> SizeText;
};

// Without a size, a SmallStr is refused, a String takes 100 and other kinds take 0. A given size
// is read as a 64-bit integer, so a huge number fails the range check instead of wrapping. Other
// kinds accept only 0: "size": 0 on an Integer passes, while 4 fails.
int Size(size_t index, const TKerbaField& field, const std::optional<std::string>& text) {
  const bool smallStr = field.Kind == TKerbaFieldKind::SmallStr;
  const bool string = field.Kind == TKerbaFieldKind::String;
  if (!text) {
    if (smallStr) Fail(index, "a SmallStr needs a \"size\" from 0 to 35");
    return string ? 100 : 0;
  }
  int64_t size = 0;
  if (!JsonNumberToInt64(*text, size)) Fail(index, "\"size\" must be an integer");
  if (smallStr && (size < 0 || size > kMaxSmallStrSize)) Fail(index, "a SmallStr's size must be from 0 to 35");
  if (string && (size < 0 || size > INT16_MAX)) Fail(index, "a String's size must be from 0 to 32767");
  if (!smallStr && !string && size != 0) Fail(index, std::string("a ") + KindName(field.Kind) + " has no size");
  return static_cast<int>(size);
}

TFieldMembers ReadMembers(size_t index, TJsonValue& entry) {
  // Each key fills one slot, so member order does not matter; an unknown key or a key given twice
  // is refused.
  if (Take(entry.type()) != TJsonType::object) Fail(index, "expected an object");
  TFieldMembers members;
  for (auto result : Take(entry.get_object())) {
    simdjson::ondemand::field member = Take(std::move(result));
    const std::string name(Take(member.unescaped_key()));
    TJsonValue value = member.value();
    const TJsonType type = Take(value.type());
    std::optional<std::string>* slot = name == "name"        ? &members.Name
                                       : name == "kind"      ? &members.Kind
                                       : name == "default"   ? &members.Default
                                       : name == "extra"     ? &members.Extra
                                       : name == "qualifier" ? &members.Qualifier
                                       : name == "size"      ? &members.SizeText
                                                             : nullptr;
    if (slot == nullptr) Fail(index, "unknown member \"" + name + "\"");
    if (slot->has_value()) Fail(index, "\"" + name + "\" is given twice");
    // A size is kept as its raw number text, so Size can judge integer-ness and range itself. A
    // null size leaves the slot empty, as if it were not given.
    if (slot == &members.SizeText) {
      if (type == TJsonType::null) continue;
      if (type != TJsonType::number) Fail(index, "\"size\" must be an integer");
      *slot = std::string(JsonNumberText(value));
      if (!IsJsonNumber(**slot)) FailJson(simdjson::NUMBER_ERROR);
      continue;
    }
    if (type != TJsonType::string) {
      if (slot == &members.Kind) Fail(index, "\"kind\" must be one of " + KindList());
      Fail(index, "\"" + name + "\" must be a string");
    }
    *slot = std::string(Take(value.get_string()));
  }
  return members;
}

TKerbaField ParseField(size_t index, TJsonValue& entry) {
  const TFieldMembers members = ReadMembers(index, entry);
  TKerbaField field;
  if (!members.Name) Fail(index, "\"name\" is missing");
  // A name may hold neither a space nor '~', and it is judged empty after conversion.
  field.Name = SchemaText(index, *members.Name, "name", " ~");
  if (field.Name.empty()) Fail(index, "\"name\" is empty");
  if (!members.Kind) Fail(index, "\"kind\" must be one of " + KindList());
  field.Kind = KindFromName(*members.Kind);
  if (field.Kind == TKerbaFieldKind::Unknown)
    Fail(index, "unknown kind \"" + *members.Kind + "\"; the kinds are " + KindList());
  // Kind must already be set, because Size reads field.Kind to pick its rules.
  field.Size = static_cast<int16_t>(Size(index, field, members.SizeText));
  // A default may not hold '~' and a qualifier may not hold '.', a space or '~'; extra text is
  // limited only by the control bytes.
  if (members.Default) field.DefaultText = SchemaText(index, *members.Default, "default", "~");
  if (members.Extra) field.ExtraText = SchemaText(index, *members.Extra, "extra", "");
  if (members.Qualifier) field.Qualifier = SchemaText(index, *members.Qualifier, "qualifier", ". ~");
  field.Width = KindWidth(field.Kind, field.Size);
  field.Alignment = KindAlignment(field.Kind);
  return field;
}

}  // namespace

std::vector<TKerbaField> ParseSchema(const TJsonInput& input) {
  simdjson::ondemand::parser parser;
  simdjson::ondemand::document document;
  if (const auto code = IterateJson(parser, input, 0, input.Size(), document)) FailJson(code);
  if (Take(document.type()) != TJsonType::array) throw TToolError("schema: expected a JSON list of fields");
  std::vector<TKerbaField> fields;
  // Each field adds its four texts plus 12 bytes, on top of one terminator byte. A field named
  // "ID" with qualifier "A" and no default or extra gives 1 + 1 + 2 + 12 = 16.
  size_t descriptionLength = 1;  // the terminator
  for (auto result : Take(document.get_array())) {
    TJsonValue entry = Take(std::move(result));
    const size_t i = fields.size();
    TKerbaField field = ParseField(i, entry);
    // Each new name is compared with all earlier ones through SameText, so a clash is reported at
    // the later of the two entries.
    for (const TKerbaField& other : fields)
      if (SameText(other.Name, field.Name)) Fail(i, "the name \"" + Cp1251ToUtf8(field.Name) + "\" is used twice");
    descriptionLength += field.Qualifier.size() + field.Name.size() + field.DefaultText.size() +
                         field.ExtraText.size() + 12;
    fields.push_back(std::move(field));
  }
  // Field errors win over trailing text, then over an empty list, then over the size limit. A
  // total of exactly 99999 bytes still passes.
  if (!JsonDocumentEnded(document)) throw TToolError("schema: unexpected text after the list of fields");
  if (fields.empty()) throw TToolError("schema: a table needs at least one field");
  if (descriptionLength > kMaxDescriptionLength)
    throw TToolError("schema: the field descriptions are too long for a table file (at most 99999 bytes)");
  return fields;
}

// Writes one object per line and converts texts back to UTF-8. Size appears only for SmallStr and
// String, default and extra only when non-empty, and qualifier only when it differs from "XXX". An
// empty list gives "[\n]\n".
std::string SchemaJson(const TKerbaFieldList& fields) {
  std::string out = "[";
  for (size_t i = 0; i < fields.size(); ++i) {
    const TKerbaField& f = *fields[i];
    out += i == 0 ? "\n  {" : ",\n  {";
    out += "\"name\": ";
    AppendJsonString(out, Cp1251ToUtf8(f.Name));
    out += ", \"kind\": ";
    AppendJsonString(out, KindName(f.Kind));
    if (f.Kind == TKerbaFieldKind::SmallStr || f.Kind == TKerbaFieldKind::String) {
      out += ", \"size\": ";
      AppendJsonInteger(out, f.Size);
    }
    if (!f.DefaultText.empty()) {
      out += ", \"default\": ";
      AppendJsonString(out, Cp1251ToUtf8(f.DefaultText));
    }
    if (!f.ExtraText.empty()) {
      out += ", \"extra\": ";
      AppendJsonString(out, Cp1251ToUtf8(f.ExtraText));
    }
    if (f.Qualifier != "XXX") {
      out += ", \"qualifier\": ";
      AppendJsonString(out, Cp1251ToUtf8(f.Qualifier));
    }
    out += "}";
  }
  out += "\n]\n";
  return out;
}

}  // namespace kerba::tool
