// The record-level half of the run's table interface on any dataset of the
// framework: navigation, appending and posting, field values by name and BLOB
// data. What depends on where a table's file lies (naming it, saving,
// committing) is left to the engine's table in KerbaConversionTable.
#pragma once

#include "ConversionTable.h"
#include "framework/DataSet.h"

namespace kavri {

// A field's value as the framework's variant.
class TVariantFieldValue : public TFieldValue {
 public:
  explicit TVariantFieldValue(kerba::TVariant value) : Value(std::move(value)) {}
  bool IsNull() const override { return Value.IsNull(); }
  bool EqualsEmptyText() const override { return Value == kerba::TVariant(""); }
  std::string AsText() const override { return Value.AsString(); }
  bool SameValue(const TFieldValue& other) const override {
    const auto* variant = dynamic_cast<const TVariantFieldValue*>(&other);
    return variant != nullptr ? Value == variant->Value : TFieldValue::SameValue(other);
  }

  kerba::TVariant Value;
};

class TDataSetConversionTable : public TConversionTable {
 public:
  explicit TDataSetConversionTable(kerba::TDataSet& dataSet) : dataSet_(dataSet) {}

  void Open() override { dataSet_.Open(); }
  void Close() override { dataSet_.Close(); }
  bool IsEmpty() override { return dataSet_.IsEmpty(); }
  int64_t RecordCount() override { return dataSet_.RecordCount(); }
  void First() override { dataSet_.First(); }
  bool Eof() override { return dataSet_.Eof(); }
  void Next() override { dataSet_.Next(); }
  void Append() override { dataSet_.Append(); }
  void Post() override { dataSet_.Post(); }

  std::unique_ptr<TFieldValue> GetValue(const std::string& field) override;
  void SetValue(const std::string& field, const TFieldValue& value) override;
  void SetText(const std::string& field, const std::string& text) override;
  std::optional<std::vector<uint8_t>> ReadBlob(const std::string& field) override;
  std::optional<int64_t> BlobSize(const std::string& field) override;
  std::optional<size_t> TextFieldSize(const std::string& field) override;

 private:
  kerba::TDataSet& dataSet_;
};

}  // namespace kavri
