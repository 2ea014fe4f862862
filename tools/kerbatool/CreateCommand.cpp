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
  if (path == "-") {
    if (env.In == nullptr) throw TToolError("no standard input to read records from");
    const std::string text{std::istreambuf_iterator<char>(*env.In), std::istreambuf_iterator<char>()};
    return TJsonInput(text);
  }
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  return TJsonInput(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A record buffer that owns the blocks its slots point to.
class TRecordBuffer {
 public:
  TRecordBuffer(const TKerbaFieldList& fields, int32_t recordSize)
      : fields_(fields), size_(static_cast<size_t>(recordSize)), data_(AllocateRecordData(recordSize)) {}
  ~TRecordBuffer() { FreeRecordData(fields_, data_); }
  TRecordBuffer(const TRecordBuffer&) = delete;
  TRecordBuffer& operator=(const TRecordBuffer&) = delete;

  uint8_t* Data() { return data_; }
  void Reset() {
    FreeOwnedValues(fields_, data_);
    std::memset(data_, 0, size_);
  }

 private:
  const TKerbaFieldList& fields_;
  size_t size_;
  uint8_t* data_;
};

class TRecordLoader {
 public:
  TRecordLoader(TKerbaCursor& store, const TToolEnvironment& env) : store_(store), env_(env) {
    for (int i = 0; i < store.FieldCount(); ++i) fieldNames_.push_back(Cp1251ToUtf8(store.FieldAt(i)->Name));
    autoInc_ = store.AutoIncField();
    if (autoInc_ == nullptr && !store.AutoIncName().empty()) autoInc_ = store.FindField(store.AutoIncName());
  }

  void Load(const TJsonInput& input) {
    TRecordBuffer buffer(store_.Fields(), store_.RecordSize());
    const char* text = input.Data();
    size_t lineNumber = 0;
    for (size_t pos = 0; pos < input.Size();) {
      const auto* newline = static_cast<const char*>(std::memchr(text + pos, '\n', input.Size() - pos));
      const size_t end = newline != nullptr ? static_cast<size_t>(newline - text) : input.Size();
      ++lineNumber;
      const std::string_view line(text + pos, end - pos);
      if (line.find_first_not_of(" \t\r") != std::string_view::npos) {
        buffer.Reset();
        LoadLine(input, pos, line.size(), lineNumber, buffer.Data());
      }
      pos = end + 1;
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

  void LoadLine(const TJsonInput& input, size_t offset, size_t length, size_t lineNumber, uint8_t* data) {
    simdjson::ondemand::document document;
    if (const auto code = IterateJson(parser_, input, offset, length, document)) Fail(lineNumber, JsonErrorText(code));
    const TJsonType type = Take(document.type(), lineNumber);
    if (type != TJsonType::object) Fail(lineNumber, std::string("expected an object, got ") + JsonTypeName(type));
    seen_.assign(fieldNames_.size(), false);
    bool lossy = false;
    bool autoIncGiven = false;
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
      TJsonValue value = member.value();
      if (!StoreFieldJson(data, field, value, error, lossy))
        Fail(lineNumber, "field \"" + std::string(name) + "\": " + error);
      autoIncGiven = autoIncGiven || &field == autoInc_;
    }
    if (!JsonDocumentEnded(document)) Fail(lineNumber, "unexpected text after the record");
    if (lossy && lossyLines_++ == 0) firstLossyLine_ = lineNumber;
    Store(data, autoIncGiven, lineNumber);
  }

  // The store numbers a new record's AutoInc field itself; a value the record
  // gives (null included) is put back afterwards, so that a dump reads back
  // into the same records.
  void Store(const uint8_t* data, bool keepAutoInc, size_t lineNumber) {
    std::string message;
    TKerbaRecord* entry = store_.StoreRecordEntry(data, nullptr, message);
    if (entry == nullptr) Fail(lineNumber, Cp1251ToUtf8(SErrorSavingNewRecord + message));
    if (autoInc_ == nullptr || !keepAutoInc) return;
    const auto value = LoadSlot<int32_t>(data + autoInc_->Offset);
    StoreSlot<int32_t>(entry->Data + autoInc_->Offset, value);
    store_.ComputeStoredSize(entry);
    if (value > store_.LastAutoInc()) store_.SetLastAutoInc(value);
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
  TKerbaCursor store;
  std::string message;
  if (!store.ReadTable(EmptyTableImage(fields), message))
    throw TToolError(Cp1251ToUtf8(SErrorOpeningTable + message));
  if (const std::string* records = parsed.Value("records")) TRecordLoader(store, env).Load(ReadInput(*records, env));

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
  return 0;
}

}  // namespace kerba::tool
