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
#include <unordered_map>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "FieldJson.h"
#include "HelpTexts.h"
#include "Json.h"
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

std::string ReadInput(const std::string& path, const TToolEnvironment& env) {
  std::string text;
  if (path == "-") {
    if (env.In == nullptr) throw TToolError("no standard input to read records from");
    text.assign(std::istreambuf_iterator<char>(*env.In), std::istreambuf_iterator<char>());
  } else {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    text.assign(bytes.begin(), bytes.end());
  }
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a byte order mark
  return text;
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
    for (int i = 0; i < store.FieldCount(); ++i) fieldByName_.emplace(store.FieldAt(i)->Name, i);
    autoInc_ = store.AutoIncField();
    if (autoInc_ == nullptr && !store.AutoIncName().empty()) autoInc_ = store.FindField(store.AutoIncName());
  }

  void Load(const std::string& text) {
    TRecordBuffer buffer(store_.Fields(), store_.RecordSize());
    size_t lineNumber = 0;
    for (size_t pos = 0; pos < text.size();) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      ++lineNumber;
      const std::string_view line(text.data() + pos, end - pos);
      pos = end + 1;
      if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
      buffer.Reset();
      LoadLine(line, lineNumber, buffer.Data());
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

  void LoadLine(std::string_view line, size_t lineNumber, uint8_t* data) {
    TJsonValue record;
    std::string error;
    if (!ParseJson(line, record, error)) Fail(lineNumber, error);
    if (!record.IsObject()) Fail(lineNumber, std::string("expected an object, got ") + JsonTypeName(record.Type()));
    std::vector<bool> seen(static_cast<size_t>(store_.FieldCount()), false);
    bool lossy = false;
    bool autoIncGiven = false;
    for (const auto& [name, value] : record.Members()) {
      const auto it = fieldByName_.find(Utf8ToCp1251(name));
      if (it == fieldByName_.end()) Fail(lineNumber, "the table has no field \"" + name + "\"");
      const auto index = static_cast<size_t>(it->second);
      if (seen[index]) Fail(lineNumber, "the field \"" + name + "\" is given twice");
      seen[index] = true;
      const TKerbaField& field = *store_.FieldAt(it->second);
      if (!StoreFieldJson(data, field, value, error, lossy)) Fail(lineNumber, "field \"" + name + "\": " + error);
      autoIncGiven = autoIncGiven || &field == autoInc_;
    }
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
  std::unordered_map<std::string, int> fieldByName_;
  const TKerbaField* autoInc_ = nullptr;
  size_t lossyLines_ = 0;
  size_t firstLossyLine_ = 0;
};

std::vector<TKerbaField> LoadSchema(const std::string& path, const TToolEnvironment& env) {
  TJsonValue schema;
  std::string error;
  if (!ParseJson(ReadInput(path, env), schema, error)) throw TToolError("schema: " + error);
  return ParseSchema(schema);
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
  if (const auto password = GivenPassword(parsed, env)) store.Password = Utf8ToCp1251(*password);
  if (!store.WriteFile(path, 0, false, "", message)) throw TToolError(Cp1251ToUtf8(message));
  return 0;
}

}  // namespace kerba::tool
