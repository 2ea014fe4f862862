#include "DataSetConversionTable.h"

namespace kavri {

std::unique_ptr<TFieldValue> TDataSetConversionTable::GetValue(const std::string& field) {
  return std::make_unique<TVariantFieldValue>(dataSet_.FieldByName(field)->Value());
}

void TDataSetConversionTable::SetValue(const std::string& field, const TFieldValue& value) {
  dataSet_.FieldByName(field)->SetValue(dynamic_cast<const TVariantFieldValue&>(value).Value);
}

void TDataSetConversionTable::SetText(const std::string& field, const std::string& text) {
  dataSet_.FieldByName(field)->SetValue(kerba::TVariant(text));
}

std::string TDataSetConversionTable::ReadBlob(const std::string& field) {
  const std::unique_ptr<kerba::TStream> stream =
      dataSet_.CreateBlobStream(dataSet_.FieldByName(field), kerba::bmRead);
  if (!stream) return {};
  std::string data(static_cast<size_t>(stream->Size()), '\0');
  stream->SetPosition(0);
  stream->ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
  return data;
}

}  // namespace kavri
