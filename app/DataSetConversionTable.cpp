/*
 * Answers the run's value and BLOB requests from a framework dataset, looking each field up by
 * name on every call. Values travel as TVariantFieldValue both ways, so one dataset table's value
 * can be set on another. The BLOB and size queries cast the field to the framework's BLOB or
 * string class and answer nullopt for a field of another kind instead of raising.
 */
#include "DataSetConversionTable.h"

#include "framework/BlobFields.h"
#include "framework/DbConsts.h"
#include "framework/DbErrors.h"
#include "framework/StringField.h"

namespace kavri {

std::unique_ptr<TFieldValue> TDataSetConversionTable::GetValue(const std::string& field) {
  return std::make_unique<TVariantFieldValue>(dataSet_.FieldByName(field)->Value());
}

// Accepts only a TVariantFieldValue, as this class's GetValue makes; the reference dynamic_cast
// throws std::bad_cast for any other kind of value.
void TDataSetConversionTable::SetValue(const std::string& field, const TFieldValue& value) {
  dataSet_.FieldByName(field)->SetValue(dynamic_cast<const TVariantFieldValue&>(value).Value);
}

void TDataSetConversionTable::SetText(const std::string& field, const std::string& text) {
  dataSet_.FieldByName(field)->SetValue(kerba::TVariant(text));
}

std::optional<std::vector<uint8_t>> TDataSetConversionTable::ReadBlob(const std::string& field) {
  auto* blob = dynamic_cast<kerba::TBlobField*>(dataSet_.FieldByName(field));
  if (blob == nullptr) return std::nullopt;
  // A memory stream's buffer is taken over as it is; any other stream is read whole from position
  // 0 into a vector of its size, so a 5-byte value gives five bytes.
  const std::unique_ptr<kerba::TStream> stream = dataSet_.CreateBlobStream(blob, kerba::bmRead);
  if (!stream) kerba::DatabaseErrorFmt(kerba::dbconsts::SNoBlobStream, {blob->DisplayName()}, &dataSet_);
  // A BLOB stream holds its own copy of the value: take it rather than copy it again.
  if (auto* memory = dynamic_cast<kerba::TMemoryStream*>(stream.get())) return memory->Release();
  std::vector<uint8_t> data(static_cast<size_t>(stream->Size()));
  stream->SetPosition(0);
  stream->ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
  return data;
}

std::optional<int64_t> TDataSetConversionTable::BlobSize(const std::string& field) {
  auto* blob = dynamic_cast<kerba::TBlobField*>(dataSet_.FieldByName(field));
  if (blob == nullptr) return std::nullopt;
  return blob->BlobSize();
}

std::optional<size_t> TDataSetConversionTable::TextFieldSize(const std::string& field) {
  const auto* text = dynamic_cast<const kerba::TStringField*>(dataSet_.FieldByName(field));
  if (text == nullptr) return std::nullopt;
  return static_cast<size_t>(text->Size());
}

}  // namespace kavri
