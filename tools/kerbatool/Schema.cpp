#include "Schema.h"

#include "ToolError.h"
#include "platform/Cp1251.h"

namespace kerba::tool {
namespace {

// The table file keeps field descriptions in a section shorter than this.
constexpr size_t kMaxDescriptionLength = 99999;

[[noreturn]] void Fail(size_t index, const std::string& what) {
  throw TToolError("schema: field " + std::to_string(index + 1) + ": " + what);
}

// A text of the schema in code page 1251; bytes that end or separate entries
// of the description section cannot be part of it.
std::string SchemaText(size_t index, const TJsonValue& value, const char* member, const char* forbidden) {
  if (!value.IsString()) Fail(index, std::string("\"") + member + "\" must be a string");
  bool clean = true;
  std::string text = Utf8ToCp1251(value.Text(), &clean);
  if (!clean) Fail(index, std::string("\"") + member + "\" has characters outside code page 1251");
  for (const char c : text) {
    if (c == '\0' || c == 0x12 || c == 0x14)
      Fail(index, std::string("\"") + member + "\" holds a control character a table file cannot keep");
    for (const char* f = forbidden; *f; ++f)
      if (c == *f) Fail(index, std::string("\"") + member + "\" cannot contain '" + *f + "'");
  }
  return text;
}

std::string KindList() {
  std::string list;
  for (int k = 1; k <= 16; ++k) list += std::string(k > 1 ? ", " : "") + KindName(static_cast<TKerbaFieldKind>(k));
  return list;
}

int Size(size_t index, const TKerbaField& field, const TJsonValue* value) {
  const bool smallStr = field.Kind == TKerbaFieldKind::SmallStr;
  const bool string = field.Kind == TKerbaFieldKind::String;
  if (value == nullptr || value->IsNull()) {
    if (smallStr) Fail(index, "a SmallStr needs a \"size\" from 0 to 35");
    return string ? 100 : 0;
  }
  int64_t size = 0;
  if (!value->IsNumber() || !JsonNumberToInt64(value->Text(), size)) Fail(index, "\"size\" must be an integer");
  if (smallStr && (size < 0 || size > kMaxSmallStrSize)) Fail(index, "a SmallStr's size must be from 0 to 35");
  if (string && (size < 0 || size > INT16_MAX)) Fail(index, "a String's size must be from 0 to 32767");
  if (!smallStr && !string && size != 0) Fail(index, std::string("a ") + KindName(field.Kind) + " has no size");
  return static_cast<int>(size);
}

TKerbaField ParseField(size_t index, const TJsonValue& entry) {
  if (!entry.IsObject()) Fail(index, "expected an object");
  static const char* const kMembers[] = {"name", "kind", "size", "default", "extra", "qualifier"};
  for (const auto& [name, value] : entry.Members()) {
    bool known = false;
    for (const char* m : kMembers) known = known || name == m;
    if (!known) Fail(index, "unknown member \"" + name + "\"");
  }
  TKerbaField field;
  const TJsonValue* name = entry.Find("name");
  if (name == nullptr) Fail(index, "\"name\" is missing");
  field.Name = SchemaText(index, *name, "name", " ~");
  if (field.Name.empty()) Fail(index, "\"name\" is empty");
  const TJsonValue* kind = entry.Find("kind");
  if (kind == nullptr || !kind->IsString()) Fail(index, "\"kind\" must be one of " + KindList());
  field.Kind = KindFromName(kind->Text());
  if (field.Kind == TKerbaFieldKind::Unknown) Fail(index, "unknown kind \"" + kind->Text() + "\"; the kinds are " + KindList());
  field.Size = static_cast<int16_t>(Size(index, field, entry.Find("size")));
  if (const TJsonValue* v = entry.Find("default")) field.DefaultText = SchemaText(index, *v, "default", "~");
  if (const TJsonValue* v = entry.Find("extra")) field.ExtraText = SchemaText(index, *v, "extra", "");
  if (const TJsonValue* v = entry.Find("qualifier")) field.Qualifier = SchemaText(index, *v, "qualifier", ". ~");
  field.Width = KindWidth(field.Kind, field.Size);
  field.Alignment = KindAlignment(field.Kind);
  return field;
}

}  // namespace

std::vector<TKerbaField> ParseSchema(const TJsonValue& schema) {
  if (!schema.IsArray()) throw TToolError("schema: expected a JSON list of fields");
  if (schema.Items().empty()) throw TToolError("schema: a table needs at least one field");
  std::vector<TKerbaField> fields;
  size_t descriptionLength = 1;  // the terminator
  for (size_t i = 0; i < schema.Items().size(); ++i) {
    TKerbaField field = ParseField(i, schema.Items()[i]);
    for (const TKerbaField& other : fields)
      if (SameText(other.Name, field.Name)) Fail(i, "the name \"" + Cp1251ToUtf8(field.Name) + "\" is used twice");
    descriptionLength += field.Qualifier.size() + field.Name.size() + field.DefaultText.size() +
                         field.ExtraText.size() + 12;
    fields.push_back(std::move(field));
  }
  if (descriptionLength > kMaxDescriptionLength)
    throw TToolError("schema: the field descriptions are too long for a table file (at most 99999 bytes)");
  return fields;
}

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
