// TStringField: text of at most Size characters (code page 1251). Its native
// value is the zero-terminated text (Size + 1 bytes). AsInteger, AsFloat and
// AsDateTime parse the text; AsBoolean is true for a text starting with T or Y.
#pragma once

#include "Field.h"

namespace kerba {

class TStringField : public TField {
 public:
  explicit TStringField(int size = 20);

  int DataSize() const override { return Size() + 1; }
  TVariant AsVariant() const override;
  std::string AsString() const override;
  // Longer texts are cut to Size characters; the empty text is stored as such.
  void SetAsString(const std::string& value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t value) override;
  int64_t AsLargeInt() const override;
  void SetAsLargeInt(int64_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  double AsCurrency() const override { return AsFloat(); }
  void SetAsCurrency(double value) override { SetAsFloat(value); }
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;

 protected:
  void SetVarValue(const TVariant& value) override;

 private:
  // The text and whether there is a value.
  bool ReadText(std::string& text) const;
};

}  // namespace kerba
