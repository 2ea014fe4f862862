// The numeric field kinds: TIntegerField (int32) with TSmallintField (int16)
// and TAutoIncField (int32, assigned by the dataset), TLargeintField (int64),
// TFloatField (double) and TCurrencyField (double shown as money). They are
// right-aligned, show through DisplayFormat (FormatFloat notation) and take
// texts through the format settings; a text that is not a number raises
// "'%s' is not a valid integer value for field '%s'" (or floating point).
#pragma once

#include "Field.h"

namespace kerba {

class TNumericField : public TField {
 protected:
  explicit TNumericField(TFieldType type);
  // The whole-number kinds' float assignment: rounded (ties to even) into
  // [min, max], the native type's range, and stored through SetAsLargeInt;
  // outside it raises the field range error.
  void SetRoundedFloat(double value, int64_t min, int64_t max);
  // The whole-number kinds' text assignment: an empty text clears the field,
  // a number is stored through SetAsLargeInt, anything else raises
  // "'%s' is not a valid integer value for field '%s'".
  void SetIntegerText(const std::string& value);
};

class TIntegerField : public TNumericField {
 public:
  TIntegerField() : TIntegerField(ftInteger) {}

  int DataSize() const override;
  TVariant AsVariant() const override;
  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t value) override;
  int64_t AsLargeInt() const override { return AsInteger(); }
  void SetAsLargeInt(int64_t value) override;
  double AsFloat() const override { return AsInteger(); }
  void SetAsFloat(double value) override;
  double AsCurrency() const override { return AsInteger(); }
  void SetAsCurrency(double value) override { SetAsFloat(value); }
  std::string DisplayText() const override;

  // Range check of assigned values; both 0 means the type's own range.
  int64_t MinValue() const { return minValue_; }
  int64_t MaxValue() const { return maxValue_; }
  void SetMinValue(int64_t value) { minValue_ = value; }
  void SetMaxValue(int64_t value) { maxValue_ = value; }

 protected:
  explicit TIntegerField(TFieldType type);
  void SetVarValue(const TVariant& value) override;
  // The range of the native type.
  virtual int64_t TypeMin() const;
  virtual int64_t TypeMax() const;
  void CheckRange(int64_t value) const;
  bool ReadValue(int32_t& value) const;

 private:
  int64_t minValue_ = 0;
  int64_t maxValue_ = 0;
};

class TSmallintField : public TIntegerField {
 public:
  TSmallintField();

 protected:
  int64_t TypeMin() const override;
  int64_t TypeMax() const override;
};

class TAutoIncField : public TIntegerField {
 public:
  TAutoIncField();
};

class TLargeintField : public TNumericField {
 public:
  TLargeintField();

  int DataSize() const override { return 8; }
  TVariant AsVariant() const override;
  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t value) override { SetAsLargeInt(value); }
  int64_t AsLargeInt() const override;
  void SetAsLargeInt(int64_t value) override;
  double AsFloat() const override { return static_cast<double>(AsLargeInt()); }
  void SetAsFloat(double value) override;
  double AsCurrency() const override { return AsFloat(); }
  void SetAsCurrency(double value) override { SetAsFloat(value); }
  std::string DisplayText() const override;

 protected:
  void SetVarValue(const TVariant& value) override;
};

class TFloatField : public TNumericField {
 public:
  TFloatField() : TFloatField(ftFloat) {}

  int DataSize() const override { return 8; }
  TVariant AsVariant() const override;
  // The shortest text that reads back to the same double.
  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  // Rounded to the nearest integer (ties to even).
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t value) override { SetAsFloat(value); }
  int64_t AsLargeInt() const override;
  void SetAsLargeInt(int64_t value) override { SetAsFloat(static_cast<double>(value)); }
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  double AsCurrency() const override { return AsFloat(); }
  void SetAsCurrency(double value) override { SetAsFloat(value); }
  // DisplayFormat when set; otherwise money format ("#,##0.00") for a currency
  // field and the plain text for others.
  std::string DisplayText() const override;

  // A currency field shows its value as money.
  bool Currency() const { return currency_; }
  void SetCurrency(bool value) { currency_ = value; }
  int Precision() const { return precision_; }
  void SetPrecision(int value) { precision_ = value; }
  // Range check of assigned values; both 0 means none.
  double MinValue() const { return minValue_; }
  double MaxValue() const { return maxValue_; }
  void SetMinValue(double value) { minValue_ = value; }
  void SetMaxValue(double value) { maxValue_ = value; }

 protected:
  explicit TFloatField(TFieldType type);
  void SetVarValue(const TVariant& value) override;
  bool ReadValue(double& value) const;

 private:
  bool currency_ = false;
  int precision_ = 15;
  double minValue_ = 0;
  double maxValue_ = 0;
};

class TCurrencyField : public TFloatField {
 public:
  TCurrencyField();
  TVariant AsVariant() const override;
};

}  // namespace kerba
