// kerbatool find: Locate in a table's view, or every record FindRecord finds
// with a filter, printed in the dump's form.
#include <ostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "DumpForms.h"
#include "FieldJson.h"
#include "HelpTexts.h"
#include "Json.h"
#include "JsonInput.h"
#include "PasswordScope.h"
#include "RecordLines.h"
#include "TableView.h"
#include "ToolError.h"
#include "platform/Cp1251.h"
#include "platform/DateTime.h"

namespace kerba::tool {
namespace {

using K = TKerbaFieldKind;

const char* const kUsageHint = "\nTry 'kerbatool find --help'.";

[[noreturn]] void Usage(const std::string& what) { throw TToolError(what + kUsageHint, kExitUsage); }

template <typename T>
T Take(simdjson::simdjson_result<T>&& result) {
  T value;
  if (const auto code = std::move(result).get(value)) Usage("--values: " + JsonErrorText(code));
  return value;
}

// The key field names of --keys, in code page 1251 as the table holds them.
std::vector<std::string> KeyNames(const std::string& keys) {
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    const size_t end = keys.find(';', start);
    std::string name = keys.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
    names.push_back(std::move(name));
    if (end == std::string::npos) return names;
    start = end + 1;
  }
}

// A date or time key as the framework's date value: native parts to TDateTime.
TVariant DateValue(K kind, double native) {
  TTimeStamp stamp;
  if (kind == K::Date) stamp = {0, static_cast<int32_t>(native)};
  else if (kind == K::Time) stamp = {static_cast<int32_t>(native), kDateDelta};
  else stamp = MSecsToTimeStamp(native);
  return TVariant::Date(TimeStampToDateTime(stamp));
}

TVariant DateTextValue(K kind, std::string_view text, const std::string& name) {
  int32_t native = 0;
  double msecs = 0;
  if (kind == K::Date && ParseDateText(text, native)) return DateValue(kind, native);
  if (kind == K::Time && ParseTimeText(text, native)) return DateValue(kind, native);
  if (kind == K::DateTime && ParseDateTimeText(text, msecs)) return DateValue(kind, msecs);
  const char* form = kind == K::Date ? "\"YYYY-MM-DD\"" : kind == K::Time ? "\"HH:MM:SS.mmm\"" : "\"YYYY-MM-DDTHH:MM:SS.mmm\"";
  Usage("--values: the key field " + name + " takes a " + KindName(kind) + " as " + form + ", not \"" +
        std::string(text) + "\"");
}

bool IsDateKind(const TKerbaField* field) {
  return field != nullptr && (field->Kind == K::Date || field->Kind == K::Time || field->Kind == K::DateTime);
}

// One key value for the field (nil when the table has none of that name: the
// engine's search names it then).
TVariant KeyValue(TJsonValue& value, const TKerbaField* field, const std::string& name) {
  switch (Take(value.type())) {
    case TJsonType::null:
      if (!Take(value.is_null())) Usage("--values: " + JsonErrorText(simdjson::N_ATOM_ERROR));
      return TVariant::Null();
    case TJsonType::boolean: return TVariant(Take(value.get_bool()));
    case TJsonType::number: {
      int64_t n = 0;
      double d = 0;
      const bool integer = value.get_int64().get(n) == simdjson::SUCCESS;
      if (integer) d = static_cast<double>(n);
      else if (!JsonDouble(value, d)) Usage("--values: " + JsonErrorText(simdjson::NUMBER_ERROR));
      // A date or time outside the calendar is dumped as its native number.
      if (IsDateKind(field)) return DateValue(field->Kind, d);
      return integer ? TVariant(static_cast<long long>(n)) : TVariant(d);
    }
    case TJsonType::string: {
      const std::string_view utf8 = Take(value.get_string());
      if (IsDateKind(field)) return DateTextValue(field->Kind, utf8, name);
      return TVariant(OptionTextCp1251("find", "--values", utf8));
    }
    case TJsonType::array:
    case TJsonType::object: break;
  }
  Usage("--values: a key value is a number, a text, true, false or null");
}

// The key values of --values for the key fields: one value for one field, a
// list of one value per field.
TVariant KeyValues(const std::string& json, const std::vector<std::string>& names, const TKerbaCursor& store) {
  // The parser reads values out of lists and objects only: a single value is
  // read as a list of one.
  const size_t first = json.find_first_not_of(" \t\r\n");
  const bool list = first != std::string::npos && json[first] == '[';
  const TJsonInput input(list ? json : "[" + json + "]");
  simdjson::ondemand::parser parser;
  simdjson::ondemand::document document;
  if (const auto code = IterateJson(parser, input, 0, input.Size(), document)) Usage("--values: " + JsonErrorText(code));
  std::vector<TVariant> values;
  for (auto item : Take(document.get_array())) {
    TJsonValue value = Take(std::move(item));
    const size_t i = values.size();
    const TKerbaField* field = i < names.size() ? store.FindField(names[i]) : nullptr;
    values.push_back(KeyValue(value, field, i < names.size() ? Cp1251ToUtf8(names[i]) : std::string()));
  }
  if (!JsonDocumentEnded(document)) Usage("--values: unexpected text after the value");
  if (values.size() != names.size())
    Usage("--values gives " + std::to_string(values.size()) + " value(s) for " + std::to_string(names.size()) +
          " key field(s)");
  // Only a bare null means "no search"; a list keeps its null elements, each
  // of which searches for an empty field.
  if (values.size() == 1 && !list) return values.front();
  return TVariant::Array(std::move(values));
}

}  // namespace

int RunFind(std::span<const std::string> args, const TToolEnvironment& env) {
  // Dates, times and numbers in the filter and the keys read as dump writes them.
  const TDumpFormsScope forms;
  static const TOptionSpec kSpecs[] = {
      {"password", true},         {"keys", true},        {"values", true},     {"ignore-case", false},
      {"partial", false},         {"index", true},       {"descending", false}, {"ignore-case-order", false},
      {"filter", true},           {"filter-ignore-case", false}, {"all", false}};
  TArguments parsed;
  if (!ParseCommandLine("find", args, kSpecs, kFindHelp, env, parsed)) return 0;
  const bool all = parsed.Has("all");
  const std::string* keys = parsed.Value("keys");
  const std::string* json = parsed.Value("values");
  if (all) {
    if (!parsed.Has("filter")) Usage("--all needs --filter");
    if (keys != nullptr || json != nullptr || parsed.Has("ignore-case") || parsed.Has("partial"))
      Usage("--all finds by --filter; --keys, --values, --ignore-case and --partial are for one search");
  } else if (keys == nullptr || json == nullptr) {
    Usage(keys == nullptr ? "missing --keys" : "missing --values");
  }
  const TViewOptions options = ReadViewOptions("find", parsed);
  const std::vector<std::string> names = all ? std::vector<std::string>() : KeyNames(OptionTextCp1251("find", "--keys", *keys));

  TKerbaTable table;
  // FindRecord applies the filter itself, to the whole view.
  OpenTableView(table, parsed.Positional[0], GivenPassword(parsed, env), env, options, !all);
  const TRecordLines lines(*table.Store());
  std::string out;
  bool found = false;
  if (all) {
    for (bool more = table.FindFirst(); more; more = table.FindNext()) {
      lines.Append(out, table.ActiveRecord()->Data);
      found = true;
      if (out.size() >= (1 << 20)) WriteOut(out, env);
    }
  } else {
    const TVariant values = KeyValues(*json, names, *table.Store());
    TLocateOptions locate;
    if (parsed.Has("ignore-case")) locate.Include(loCaseInsensitive);
    if (parsed.Has("partial")) locate.Include(loPartialKey);
    found = table.Locate(OptionTextCp1251("find", "--keys", *keys), values, locate);
    if (found) lines.Append(out, table.ActiveRecord()->Data);
  }
  WriteOut(out, env);
  env.Out->flush();
  return found ? 0 : kExitNotFound;
}

}  // namespace kerba::tool
