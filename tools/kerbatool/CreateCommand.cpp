// kerbatool create: a new table file from a JSON schema and records in the
// dump's own form.
//
// The table is built through the engine itself: the image of an empty table
// with the schema's fields is read into a record store, the records are stored
// into it as new records, and the store writes the file (through a temporary
// file, so a failure leaves nothing half-written).
#include <cstring>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "FieldJson.h"
#include "HelpTexts.h"
#include "JsonInput.h"
#include "PasswordScope.h"
#include "Schema.h"
#include "TableFiles.h"
#include "ToolError.h"
#include "components/KerbaConst.h"
#include "platform/Cp1251.h"
#include "platform/Files.h"
#include "storage/KerbaRecord.h"

namespace kerba::tool {
namespace {

// An annotation's length is a 16-bit number in the file.
constexpr size_t kMaxAnnotationLength = 32767;

TJsonInput ReadInput(const std::string& path, const TToolEnvironment& env) {
  if (path != "-") return TJsonInput::FromFile(path);
  if (env.In == nullptr) throw TToolError("no standard input to read records from");
  const std::string text{std::istreambuf_iterator<char>(*env.In), std::istreambuf_iterator<char>()};
  return TJsonInput(text);
}

// The records are read a piece at a time: only the store holds them whole.
TJsonLines ReadLines(const std::string& path, const TToolEnvironment& env) {
  if (path != "-") return TJsonLines::FromFile(path);
  if (env.In == nullptr) throw TToolError("no standard input to read records from");
  std::istream& in = *env.In;
  return TJsonLines([&in](char* data, size_t size) {
    in.read(data, static_cast<std::streamsize>(size));
    return static_cast<size_t>(in.gcount());
  });
}

class TRecordLoader {
 public:
  TRecordLoader(TKerbaCursor& store, const TToolEnvironment& env) : store_(store), env_(env) {
    for (int i = 0; i < store.FieldCount(); ++i) fieldNames_.push_back(Cp1251ToUtf8(store.FieldAt(i)->Name));
    autoInc_ = store.AutoIncField();
    if (autoInc_ == nullptr && !store.AutoIncName().empty()) autoInc_ = store.FindField(store.AutoIncName());
  }

  void Load(TJsonLines lines) {
    size_t lineNumber = 0;
    std::string_view line;
    while (lines.Next(line)) {
      ++lineNumber;
      if (line.find_first_not_of(" \t\r") != std::string_view::npos) LoadLine(lines, line, lineNumber);
    }
    if (lossyLines_ > 0) {
      *env_.Err << "kerbatool create: warning: " << lossyLines_
                << " record(s) held characters outside code page 1251, stored as '?' (first on line "
                << firstLossyLine_ << ")\n";
    }
  }

 private:
  [[noreturn]] void Fail(size_t line, const std::string& what) {
    throw TToolError("records: line " + std::to_string(line) + ": " + what);
  }

  template <typename T>
  T Take(simdjson::simdjson_result<T>&& result, size_t line) {
    T value;
    if (const auto code = std::move(result).get(value)) Fail(line, JsonErrorText(code));
    return value;
  }

  // The field a member names: records usually list the fields in table order,
  // so the one after the previous member is tried first.
  int FieldIndex(std::string_view name, int previous) const {
    const auto count = static_cast<int>(fieldNames_.size());
    if (previous + 1 < count && fieldNames_[static_cast<size_t>(previous + 1)] == name) return previous + 1;
    for (int i = 0; i < count; ++i)
      if (fieldNames_[static_cast<size_t>(i)] == name) return i;
    return -1;
  }

  // The record goes into a new entry of the store and its values straight
  // into the entry's slots: a failure ends the whole create, and the store
  // with it, so a half-filled entry is never written.
  void LoadLine(const TJsonLines& lines, std::string_view line, size_t lineNumber) {
    simdjson::ondemand::document document;
    if (const auto code = IterateJson(parser_, lines, line, document)) Fail(lineNumber, JsonErrorText(code));
    const TJsonType type = Take(document.type(), lineNumber);
    if (type != TJsonType::object) Fail(lineNumber, std::string("expected an object, got ") + JsonTypeName(type));
    std::string message;
    TKerbaRecord* entry = store_.NewRecordEntry(message);
    if (entry == nullptr) Fail(lineNumber, Cp1251ToUtf8(SErrorSavingNewRecord + message));
    uint8_t* data = entry->Data;
    seen_.assign(fieldNames_.size(), false);
    bool lossy = false;
    int previous = -1;
    std::string error;
    for (auto result : Take(document.get_object(), lineNumber)) {
      simdjson::ondemand::field member = Take(std::move(result), lineNumber);
      const std::string_view name = Take(member.unescaped_key(), lineNumber);
      const int index = FieldIndex(name, previous);
      if (index < 0) Fail(lineNumber, "the table has no field \"" + std::string(name) + "\"");
      if (seen_[static_cast<size_t>(index)]) Fail(lineNumber, "the field \"" + std::string(name) + "\" is given twice");
      seen_[static_cast<size_t>(index)] = true;
      previous = index;
      const TKerbaField& field = *store_.FieldAt(index);
      // The store numbered the AutoInc field; a value the record gives (null
      // included) replaces that number, so that a dump reads back into the
      // same records.
      if (&field == autoInc_) StoreSlot<int32_t>(data + field.Offset, 0);
      TJsonValue value = member.value();
      if (!StoreFieldJson(data, field, value, error, lossy, &store_))
        Fail(lineNumber, "field \"" + std::string(name) + "\": " + error);
      if (&field == autoInc_) {
        const auto number = LoadSlot<int32_t>(data + field.Offset);
        if (number > store_.LastAutoInc()) store_.SetLastAutoInc(number);
      }
    }
    if (!JsonDocumentEnded(document)) Fail(lineNumber, "unexpected text after the record");
    store_.ComputeStoredSize(entry);
    if (lossy && lossyLines_++ == 0) firstLossyLine_ = lineNumber;
  }

  TKerbaCursor& store_;
  const TToolEnvironment& env_;
  simdjson::ondemand::parser parser_;
  // The field names as UTF-8, the form the records name them in.
  std::vector<std::string> fieldNames_;
  std::vector<bool> seen_;
  const TKerbaField* autoInc_ = nullptr;
  size_t lossyLines_ = 0;
  size_t firstLossyLine_ = 0;
};

std::vector<TKerbaField> LoadSchema(const std::string& path, const TToolEnvironment& env) {
  return ParseSchema(ReadInput(path, env));
}

}  // namespace

int RunCreate(std::span<const std::string> args, const TToolEnvironment& env) {
  static const TOptionSpec kSpecs[] = {
      {"schema", true}, {"records", true}, {"password", true}, {"annotation", true}, {"force", false}};
  TArguments parsed;
  if (!ParseCommandLine("create", args, kSpecs, kCreateHelp, env, parsed)) return 0;
  const std::string& path = parsed.Positional[0];
  const std::string* schemaPath = parsed.Value("schema");
  if (schemaPath == nullptr) throw TToolError("missing --schema\nTry 'kerbatool create --help'.", kExitUsage);
  if (!parsed.Has("force") && FileExists(path))
    throw TToolError("'" + path + "' exists; use --force to replace it");

  // A password is checked before any work is done.
  const auto given = GivenPassword(parsed, env);
  const std::string password = given ? ChosenPasswordCp1251(*given, "the password") : std::string();
  const std::vector<TKerbaField> fields = LoadSchema(*schemaPath, env);
  auto owned = std::make_unique<TKerbaCursor>();
  TKerbaCursor& store = *owned;
  std::string message;
  if (!store.ReadTable(EmptyTableImage(fields), message))
    throw TToolError(Cp1251ToUtf8(SErrorOpeningTable + message));
  if (const std::string* records = parsed.Value("records")) TRecordLoader(store, env).Load(ReadLines(*records, env));

  if (const std::string* annotation = parsed.Value("annotation")) {
    bool clean = true;
    std::string text = Utf8ToCp1251(*annotation, &clean);
    if (text.size() > kMaxAnnotationLength) throw TToolError("the annotation is longer than 32767 characters");
    if (!clean)
      *env.Err << "kerbatool create: warning: the annotation held characters outside code page 1251, stored as '?'\n";
    store.SetAnnotation(std::move(text));
  }
  store.Password = password;
  if (!store.WriteFile(path, 0, false, "", message)) throw TToolError(Cp1251ToUtf8(message));
  if (env.ProcessEndsAfterCommand) (void)owned.release();  // see ProcessEndsAfterCommand
  return 0;
}

}  // namespace kerba::tool
