/*
 * Implements the BLOB field by doing every read and write through a stream that the owning dataset
 * creates for the field. OpenBlob checks the dataset, asks it for the stream and raises
 * SNoBlobStream when none comes back. Readers open in bmRead and take the whole content; writers
 * open in bmWrite, and the stream is released as its unique_ptr goes out of scope.
 */
#include "BlobFields.h"

#include "DataSet.h"
#include "DbConsts.h"
#include "DbErrors.h"
#include "platform/Cp1251.h"

namespace kerba {

using namespace dbconsts;

TBlobField::TBlobField(TFieldType type) : TField(type) {}

std::unique_ptr<TBlobField> TBlobField::OfType(TFieldType blobType) {
  return std::unique_ptr<TBlobField>(new TBlobField(blobType));
}

std::unique_ptr<TStream> TBlobField::OpenBlob(TBlobStreamMode mode) const {
  CheckDataSet();
  // const_cast is needed because the dataset takes a non-const field, while OpenBlob is const.
  std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), mode);
  if (!stream) DatabaseErrorFmt(SNoBlobStream, {DisplayName()}, DataSet());
  return stream;
}

int64_t TBlobField::BlobSize() const { return OpenBlob(bmRead)->Size(); }

std::string TBlobField::AsString() const {
  std::unique_ptr<TStream> stream = OpenBlob(bmRead);
  const int64_t size = stream->Size();
  // A reported size of 0 or less gives an empty string and skips the read.
  std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
  stream->SetPosition(0);
  if (size > 0) stream->ReadBuffer(text.data(), size);
  return text;
}

TVariant TBlobField::AsVariant() const { return TVariant(AsString()); }

void TBlobField::SetAsString(const std::string& value) {
  std::unique_ptr<TStream> stream = OpenBlob(bmWrite);
  stream->WriteBuffer(value.data(), static_cast<int64_t>(value.size()));
}

void TBlobField::SetVarValue(const TVariant& value) { SetAsString(value.AsString()); }

// Opening a write stream and releasing it at once, with no bytes written, is what empties the
// value.
void TBlobField::Clear() { OpenBlob(bmWrite).reset(); }

std::string TBlobField::DisplayText() const {
  std::string text = std::string("(") + FieldTypeName(DataType()) + ")";
  return IsNull() ? text : UpperCase(text);
}

void TBlobField::LoadFromStream(TStream& stream) {
  std::unique_ptr<TStream> blob = OpenBlob(bmWrite);
  blob->CopyFrom(stream, 0);
}

void TBlobField::LoadFromFile(const std::string& path) {
  TMemoryStream file;
  file.LoadFromFile(path);
  LoadFromStream(file);
}

void TBlobField::SaveToStream(TStream& stream) const {
  std::unique_ptr<TStream> blob = OpenBlob(bmRead);
  if (blob->Size() > 0) stream.CopyFrom(*blob, 0);
}

void TBlobField::SaveToFile(const std::string& path) const {
  TMemoryStream file;
  SaveToStream(file);
  file.SaveToFile(path);
}

}  // namespace kerba
