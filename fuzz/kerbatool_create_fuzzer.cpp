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
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FieldJson.h"
#include "Json.h"
#include "JsonInput.h"
#include "Schema.h"
#include "StoreCompare.h"
#include "ToolError.h"
#include "platform/Cp1251.h"
#include "storage/ByteBuffer.h"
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
bool StoreLine(TKerbaCursor& store, simdjson::ondemand::parser& parser, const TJsonLines& lines,
               std::string_view line) {
  simdjson::ondemand::document document;
  if (IterateJson(parser, lines, line, document)) return false;
  TJsonType type;
  if (document.type().get(type) || type != TJsonType::object) return false;
  simdjson::ondemand::object object;
  if (document.get_object().get(object)) return false;
  TBuffer buffer(store);
  std::vector<bool> seen(static_cast<size_t>(store.FieldCount()), false);
  bool lossy = false;
  const TKerbaField* autoInc = store.AutoIncName().empty() ? nullptr : store.FindField(store.AutoIncName());
  bool autoIncGiven = false;
  std::string error;
  for (auto result : object) {
    simdjson::ondemand::field member;
    if (std::move(result).get(member)) return false;
    std::string_view name;
    if (member.unescaped_key().get(name)) return false;
    int index = -1;
    for (int i = 0; i < store.FieldCount() && index < 0; ++i)
      if (kerba::Cp1251ToUtf8(store.FieldAt(i)->Name) == name) index = i;
    if (index < 0 || seen[static_cast<size_t>(index)]) return false;
    seen[static_cast<size_t>(index)] = true;
    TJsonValue value = member.value();
    if (!StoreFieldJson(buffer.Data(), *store.FieldAt(index), value, error, lossy)) return false;
    autoIncGiven = autoIncGiven || store.FieldAt(index) == autoInc;
  }
  if (!JsonDocumentEnded(document)) return false;
  std::string message;
  kerba::TKerbaRecord* entry = store.StoreRecordEntry(buffer.Data(), nullptr, message);
  if (entry == nullptr) return false;  // the command reports the store's refusal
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
  simdjson::ondemand::parser parser;
  for (const kerba::TKerbaRecord* entry : store.Records()) {
    if (!kerba::IsLiveState(entry->State)) continue;
    for (const auto& field : store.Fields()) {
      std::string json;
      AppendFieldJson(json, entry->Data, *field);
      // As a member of a record, the way the command reads it.
      const TJsonInput input("{\"v\": " + json + "}");
      simdjson::ondemand::document document;
      simdjson::ondemand::object object;
      TJsonValue value;
      if (IterateJson(parser, input, 0, input.Size(), document) || document.get_object().get(object) ||
          object.find_field("v").get(value))
        Fault("a dumped value is no JSON", json);
      kerba::FreeOwnedValues(store.Fields(), buffer.Data());
      std::memset(buffer.Data(), 0, static_cast<size_t>(store.RecordSize()));
      bool lossy = false;
      std::string error;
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

  std::vector<TKerbaField> fields;
  try {
    fields = ParseSchema(TJsonInput(schemaText));
  } catch (const TToolError&) {
    return 0;
  }

  TKerbaCursor store;
  std::string message;
  if (!store.ReadTable(kerba::EmptyTableImage(fields), message)) Fault("an accepted schema makes no table", message);
  if (store.FieldCount() != static_cast<int>(fields.size())) Fault("an accepted schema loses fields");

  // The records come in pieces of a size the input picks, so that lines
  // cross the pieces' ends anywhere.
  const size_t piece = 1 + recordsText.size() % 61;
  size_t at = 0;
  TJsonLines lines([&](char* to, size_t room) {
    const size_t n = std::min({room, piece, recordsText.size() - at});
    if (n > 0) std::memcpy(to, recordsText.data() + at, n);  // an empty input may hold no address
    at += n;
    return n;
  });
  simdjson::ondemand::parser parser;
  std::string_view line;
  while (lines.Next(line)) {
    if (line.find_first_not_of(" \t\r") != std::string_view::npos && !StoreLine(store, parser, lines, line))
      break;  // the command stops at the first line it refuses
  }

  // The writer may refuse what no image can carry; the command then reports
  // the reason and writes nothing.
  kerba::TKerbaByteBuffer buffer(static_cast<size_t>(store.EstimateImageSize()));
  if (!store.WriteTable(buffer, message)) return 0;
  const std::vector<uint8_t> image(buffer.Data(), buffer.Data() + buffer.Size());
  TKerbaCursor again;
  if (!again.ReadTable(image, message)) Fault("a created table does not read", message);
  if (!message.empty()) Fault("a created table reads with a message", message);
  kerba::fuzz::CompareStores(store, again);
  CheckDumpsReadBack(again);
  return 0;
}
