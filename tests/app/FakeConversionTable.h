// A table of the tests' own behind the conversion run's table interface:
// records are maps from field name to value, values are Null, text, a number
// or the bytes of a BLOB field. It records the operations the run makes, so that the tests can tell
// what was opened, written and closed.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConversionTable.h"
#include "platform/Exceptions.h"

namespace kavri::test {

struct FakeValue {
  enum Kind { Null, Text, Number, Blob };
  Kind kind = Null;
  std::string text;  // code page 1251 for Text, decimal digits for Number, the bytes of a Blob

  static FakeValue Str(std::string t) { return {Text, std::move(t)}; }
  static FakeValue Num(long n) { return {Number, std::to_string(n)}; }
  static FakeValue Bytes(std::string b) { return {Blob, std::move(b)}; }
  bool operator==(const FakeValue&) const = default;
};

class FakeFieldValue : public TFieldValue {
 public:
  explicit FakeFieldValue(FakeValue v) : value(std::move(v)) {}
  bool IsNull() const override { return value.kind == FakeValue::Null; }
  bool EqualsEmptyText() const override {
    if (value.kind == FakeValue::Number)
      throw kerba::Exception("Could not convert variant of type (String) into type (Double)");
    return value.kind != FakeValue::Null && value.text.empty();
  }
  std::string AsText() const override {
    if (value.kind == FakeValue::Null)
      throw kerba::Exception("Could not convert variant of type (Null) into type (String)");
    return value.text;
  }
  FakeValue value;
};

using FakeRecord = std::map<std::string, FakeValue>;

class FakeConversionTable : public TConversionTable {
 public:
  // The fields every record has; a name outside it is "not found".
  std::vector<std::string> fields;
  std::vector<FakeRecord> records;
  // Values a newly appended record starts with (the new table's defaults).
  FakeRecord defaults;
  // Called on Open (for example to ask for a password) and on SaveToFile; may throw.
  std::function<void()> onOpen;
  std::function<void()> onSave;

  std::vector<std::string> calls;  // "SetLocation folder name", "Open", "Close", "SaveToFile path", ...
  bool open = false;
  std::optional<size_t> appended;  // the record being appended
  size_t current = 0;
  // Sizes of the text fields that hold at most so many bytes.
  std::map<std::string, size_t> sizes;
  bool changed = false;   // records appended since the last commit
  size_t committed = 0;  // records that the table's file holds
  std::function<void(TTableStep, int64_t, int64_t)> progress;
  // When set, Open reports reading a file of this many bytes in four pieces,
  // then its records, as the engine's table does; a handler that raises
  // leaves the table closed.
  int64_t fileBytes = 0;

  void SetLocation(const std::string& folder, const std::string& fileName) override {
    calls.push_back("SetLocation " + folder + " " + fileName);
  }
  void Open() override {
    calls.push_back("Open");
    if (onOpen) onOpen();
    if (progress && fileBytes > 0 && !open) {
      for (int piece = 0; piece <= 4; ++piece) progress(TTableStep::tsReadFile, fileBytes * piece / 4, fileBytes);
      const auto total = static_cast<int64_t>(records.size());
      for (int64_t done = 1; done <= total; ++done) progress(TTableStep::tsReadRecords, done, total);
    }
    if (!open) committed = records.size();
    open = true;
    current = 0;
  }
  void Close() override {
    calls.push_back("Close");
    // What was appended and not committed is dropped, as the engine's table
    // drops it: the next open reads the file again.
    if (open) records.resize(std::min(records.size(), committed));
    open = false;
    appended.reset();
    changed = false;
  }
  bool IsEmpty() override { return records.empty(); }
  int64_t RecordCount() override { return static_cast<int64_t>(records.size()); }
  void First() override { current = 0; }
  bool Eof() override { return current >= records.size(); }
  void Next() override { ++current; }
  void Append() override {
    calls.push_back("Append");
    FakeRecord record;
    for (const std::string& field : fields) record[field] = defaults.count(field) ? defaults[field] : FakeValue{};
    records.push_back(record);
    appended = records.size() - 1;
    changed = true;
  }
  void Post() override {
    calls.push_back("Post");
    appended.reset();
  }
  std::unique_ptr<TFieldValue> GetValue(const std::string& field) override {
    return std::make_unique<FakeFieldValue>(Field(Current(), field));
  }
  void SetValue(const std::string& field, const TFieldValue& value) override {
    Field(Target(), field) = dynamic_cast<const FakeFieldValue&>(value).value;
  }
  void SetText(const std::string& field, const std::string& text) override {
    Field(Target(), field) = FakeValue::Str(text);
  }
  std::optional<std::vector<uint8_t>> ReadBlob(const std::string& field) override {
    const FakeValue& value = Field(Current(), field);
    if (value.kind != FakeValue::Blob) return std::nullopt;
    return std::vector<uint8_t>(value.text.begin(), value.text.end());
  }
  std::optional<int64_t> BlobSize(const std::string& field) override {
    const FakeValue& value = Field(Current(), field);
    if (value.kind != FakeValue::Blob) return std::nullopt;
    return static_cast<int64_t>(value.text.size());
  }
  std::optional<size_t> TextFieldSize(const std::string& field) override {
    const auto it = sizes.find(field);
    return it == sizes.end() ? std::nullopt : std::optional<size_t>(it->second);
  }
  void SetProgressHandler(std::function<void(TTableStep, int64_t, int64_t)> handler) override {
    progress = std::move(handler);
  }
  void SaveToFile(const std::string& path) override {
    calls.push_back("SaveToFile " + path);
    if (onSave) onSave();
    if (progress) progress(TTableStep::tsWrite, 100, 100);
  }
  // Writes the table's own file only when something is unsaved, as the engine does.
  void SaveChanges() override { calls.push_back(changed ? "SaveChanges (writes)" : "SaveChanges"); }
  void CommitChanges() override {
    calls.push_back("CommitChanges");
    changed = false;
    committed = records.size();
  }

  // Why reading stopped early, as a damaged table file tells it; empty: read whole.
  std::string damage;
  std::string DamageMessage() override { return damage; }

  bool Called(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call || c.rfind(call + " ", 0) == 0) return true;
    return false;
  }

 private:
  FakeRecord& Current() {
    if (!open || current >= records.size()) throw kerba::Exception("No current record");
    return records[current];
  }
  FakeRecord& Target() {
    if (!appended) throw kerba::Exception("Dataset not in edit or insert mode");
    return records[*appended];
  }
  static FakeValue& Field(FakeRecord& record, const std::string& field) {
    const auto it = record.find(field);
    if (it == record.end()) throw kerba::Exception("Field '" + field + "' not found");
    return it->second;
  }
};

// The catalogue's fields as both Kavri tables have them.
inline std::vector<std::string> CatalogueFieldNames() {
  return {"RegN", "Title", "Material", "Tech", "Razmer", "Mass", "Descr", "Datir", "Sost", "Act", "DAct",
          "From", "Forma", "DReg", "Kol", "Kolvo", "Note", "AppDate", "Img1", "Img2"};
}

// Makes a window over two fake tables with the catalogue's fields: the window
// owns the tables, and from and to keep their addresses for the test.
template <typename Window>
void MakeWindowOverFakeTables(std::optional<Window>& window, FakeConversionTable*& from, FakeConversionTable*& to) {
  auto fromTable = std::make_unique<FakeConversionTable>();
  auto toTable = std::make_unique<FakeConversionTable>();
  from = fromTable.get();
  to = toTable.get();
  from->fields = to->fields = CatalogueFieldNames();
  window.emplace(std::move(fromTable), std::move(toTable));
}

// A record of the old catalogue: the registration number, pictures without
// bytes, every other field Null.
inline FakeRecord OldCatalogueRecord(std::string regN) {
  FakeRecord record;
  for (const std::string& field : CatalogueFieldNames()) record[field] = FakeValue{};
  record["RegN"] = FakeValue::Str(std::move(regN));
  record["Img1"] = FakeValue::Bytes("");
  record["Img2"] = FakeValue::Bytes("");
  return record;
}

}  // namespace kavri::test
