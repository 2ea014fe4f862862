// The BLOB field kinds: TBlobField (binary data; also the field class of
// ftFmtMemo and of other BLOB types, told apart by DataType), TMemoField (text)
// and TGraphicField (an image). Their value is read and written whole through
// the dataset's CreateBlobStream; AsString and AsVariant give the content as
// text, the empty text when there is none (never Null).
#pragma once

#include <memory>
#include <string>

#include "Field.h"
#include "Stream.h"

namespace kerba {

class TBlobField : public TField {
 public:
  TBlobField() : TBlobField(ftBlob) {}
  // A BLOB field of one of the BLOB types (ftBlob, ftMemo, ftGraphic, ftFmtMemo, ...).
  static std::unique_ptr<TBlobField> OfType(TFieldType blobType);

  TFieldType BlobType() const { return DataType(); }
  // The content's length in bytes.
  int64_t BlobSize() const;
  TVariant AsVariant() const override;
  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  // "(Blob)", "(Memo)", ...; upper-cased when the field has data.
  std::string DisplayText() const override;
  // Writes an empty value through a BLOB stream.
  void Clear() override;

  // Replaces the value with the whole of stream / of a file (UTF-8 path).
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& path);
  // Writes the value to stream at its position / to a file.
  void SaveToStream(TStream& stream) const;
  void SaveToFile(const std::string& path) const;

  // Set when a BLOB stream wrote the value back.
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }

 protected:
  explicit TBlobField(TFieldType type);
  void SetVarValue(const TVariant& value) override;
  // The dataset's BLOB stream for this field; raises when the dataset has none.
  std::unique_ptr<TStream> OpenBlob(TBlobStreamMode mode) const;

 private:
  bool modified_ = false;
};

class TMemoField : public TBlobField {
 public:
  TMemoField() : TBlobField(ftMemo) {}
};

class TGraphicField : public TBlobField {
 public:
  TGraphicField() : TBlobField(ftGraphic) {}
};

}  // namespace kerba
