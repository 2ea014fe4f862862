// kerbatool create's input on any bytes: the JSON schema, then (after the first
// zero byte, which no JSON text holds) the records as JSON Lines.
//
// The target goes the way the command goes: the schema makes the fields, the
// image of an empty table with them is read into a store, and each line is
// stored as a new record. Then it checks what the command promises:
// - a schema the command accepts makes a table the engine reads;
// - the table written from the store reads back into the same fields and values;
// - every value read back dumps into JSON that stores back into the same value
//   (a dump reads back into the same records).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "FieldJson.h"
#include "Json.h"
#include "Schema.h"
#include "StoreCompare.h"
#include "ToolError.h"
#include "platform/Cp1251.h"
#include "storage/KerbaCursor.h"
#include "storage/KerbaRecord.h"
#include "storage/TableImage.h"

namespace {

using kerba::TKerbaCursor;
using kerba::TKerbaField;
using kerba::fuzz::Fault;
using namespace kerba::tool;

// Record data of the store's layout that frees its blocks.
class TBuffer {
 public:
  explicit TBuffer(const TKerbaCursor& store)
      : fields_(store.Fields()), data_(kerba::AllocateRecordData(store.RecordSize())) {}
  ~TBuffer() { kerba::FreeRecordData(fields_, data_); }
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;
  uint8_t* Data() { return data_; }

 private:
  const kerba::TKerbaFieldList& fields_;
  uint8_t* data_;
};

// One line of records as the command stores it; false when the command
// would refuse the line.
bool StoreLine(TKerbaCursor& store, std::string_view line) {
  TJsonValue record;
  std::string error;
  if (!ParseJson(line, record, error) || !record.IsObject()) return false;
  TBuffer buffer(store);
  std::vector<bool> seen(static_cast<size_t>(store.FieldCount()), false);
  bool lossy = false;
  const TKerbaField* autoInc = store.AutoIncName().empty() ? nullptr : store.FindField(store.AutoIncName());
  bool autoIncGiven = false;
  for (const auto& [name, value] : record.Members()) {
    const std::string cp1251 = kerba::Utf8ToCp1251(name);
    int index = -1;
    for (int i = 0; i < store.FieldCount() && index < 0; ++i)
      if (store.FieldAt(i)->Name == cp1251) index = i;
    if (index < 0 || seen[static_cast<size_t>(index)]) return false;
    seen[static_cast<size_t>(index)] = true;
    if (!StoreFieldJson(buffer.Data(), *store.FieldAt(index), value, error, lossy)) return false;
    autoIncGiven = autoIncGiven || store.FieldAt(index) == autoInc;
  }
  std::string message;
  kerba::TKerbaRecord* entry = store.StoreRecordEntry(buffer.Data(), nullptr, message);
  if (entry == nullptr) Fault("a new record is not stored", message);
  // The store numbers the record; an AutoInc value the line gives is put back.
  if (autoIncGiven) {
    const auto value = kerba::LoadSlot<int32_t>(buffer.Data() + autoInc->Offset);
    kerba::StoreSlot<int32_t>(entry->Data + autoInc->Offset, value);
    store.ComputeStoredSize(entry);
    if (value > store.LastAutoInc()) store.SetLastAutoInc(value);
  }
  return true;
}

// Each value dumps into JSON that parses and stores back into a value that
// dumps the same.
void CheckDumpsReadBack(const TKerbaCursor& store) {
  TBuffer buffer(store);
  for (const kerba::TKerbaRecord* entry : store.Records()) {
    if (!kerba::IsLiveState(entry->State)) continue;
    for (const auto& field : store.Fields()) {
      std::string json;
      AppendFieldJson(json, entry->Data, *field);
      TJsonValue value;
      std::string error;
      if (!ParseJson(json, value, error)) Fault("a dumped value is no JSON", json + " (" + error + ")");
      kerba::FreeOwnedValues(store.Fields(), buffer.Data());
      std::memset(buffer.Data(), 0, static_cast<size_t>(store.RecordSize()));
      bool lossy = false;
      if (!StoreFieldJson(buffer.Data(), *field, value, error, lossy))
        Fault("a dumped value does not store back", field->Name + " = " + json + " (" + error + ")");
      std::string again;
      AppendFieldJson(again, buffer.Data(), *field);
      if (again != json || lossy) Fault("a dumped value changes on the way back", json + " -> " + again);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t zero = input.find('\0');
  const std::string_view schemaText = input.substr(0, zero);
  const std::string_view recordsText = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);

  TJsonValue schema;
  std::string error;
  if (!ParseJson(schemaText, schema, error)) return 0;
  std::vector<TKerbaField> fields;
  try {
    fields = ParseSchema(schema);
  } catch (const TToolError&) {
    return 0;
  }

  TKerbaCursor store;
  std::string message;
  if (!store.ReadTable(kerba::EmptyTableImage(fields), message)) Fault("an accepted schema makes no table", message);
  if (store.FieldCount() != static_cast<int>(fields.size())) Fault("an accepted schema loses fields");

  for (size_t pos = 0; pos < recordsText.size();) {
    size_t end = recordsText.find('\n', pos);
    if (end == std::string_view::npos) end = recordsText.size();
    const std::string_view line = recordsText.substr(pos, end - pos);
    pos = end + 1;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    if (!StoreLine(store, line)) break;  // the command stops at the first line it refuses
  }

  std::vector<uint8_t> image;
  store.WriteTable(image);
  TKerbaCursor again;
  if (!again.ReadTable(image, message)) Fault("a created table does not read", message);
  if (!message.empty()) Fault("a created table reads with a message", message);
  kerba::fuzz::CompareStores(store, again);
  CheckDumpsReadBack(again);
  return 0;
}
