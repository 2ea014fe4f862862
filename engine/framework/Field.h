// TField: one column of a dataset as an object: its name, type and kind, how it
// shows, and its value in the dataset's current record.
//
// A field holds no value of its own. Reading goes through the dataset's
// GetFieldData(field, buffer) and writing through SetFieldData(field, buffer),
// with the value in the field type's native layout (DataSize bytes):
//   ftSmallint int16; ftInteger, ftAutoInc int32; ftLargeint int64;
//   ftBoolean int16 (0 false, -1 true); ftFloat, ftCurrency double;
//   ftDate int32 day number (1 January of year 1 is day 1);
//   ftTime int32 milliseconds since midnight;
//   ftDateTime double of milliseconds (day number * 86400000 + ms);
//   ftString zero-terminated code page 1251 text of at most Size characters.
// BLOB fields go through the dataset's CreateBlobStream. The typed accessors
// (AsString, AsInteger, ...) convert through the format settings of
// platform/FormatSettings.h; each field kind defines which of them it takes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "DbTypes.h"
#include "Variant.h"

namespace kerba {

class TDataSet;
class TField;

using TFieldNotifyEvent = std::function<void(TField& sender)>;

class TField {
 public:
  virtual ~TField();
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  // Identity and layout.
  TDataSet* DataSet() const { return dataSet_; }
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(std::string name);
  // The display label when one is set, else the field name.
  std::string DisplayName() const;
  std::string DisplayLabel() const { return DisplayName(); }
  void SetDisplayLabel(std::string label) { displayLabel_ = std::move(label); }
  // 1-based number of the field definition; 0 unbound; -1 for calculated fields.
  int FieldNo() const { return fieldNo_; }
  TFieldType DataType() const { return dataType_; }
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind kind) { fieldKind_ = kind; }
  bool IsCalculated() const { return fieldKind_ == fkCalculated; }
  bool IsLookup() const { return fieldKind_ == fkLookup; }
  // Declared size (characters of a string field; 0 for most types).
  int Size() const { return size_; }
  virtual void SetSize(int size);
  // Bytes of the native value layout.
  virtual int DataSize() const { return 0; }
  // Offset of a calculated field's slot in the calculated-fields area.
  int Offset() const { return offset_; }
  // Position in the dataset's field list.
  int Index() const;

  // Presentation and rules.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool Required() const { return required_; }
  void SetRequired(bool value) { required_ = value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value) { alignment_ = value; }
  const std::string& DefaultExpression() const { return defaultExpression_; }
  void SetDefaultExpression(std::string text) { defaultExpression_ = std::move(text); }
  // Display pattern of numeric and date/time fields (FormatFloat or
  // FormatDateTimePattern notation); empty for the plain text.
  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(std::string format) { displayFormat_ = std::move(format); }
  const std::string& Origin() const { return origin_; }
  void SetOrigin(std::string origin) { origin_ = std::move(origin); }
  // Not read-only, a data field and the dataset can be modified.
  bool CanModify() const;

  // Lookup fields: the value of LookupResultField of the LookupDataSet record
  // whose LookupKeyFields equal this dataset's KeyFields.
  TDataSet* LookupDataSet() const { return lookupDataSet_; }
  void SetLookupDataSet(TDataSet* dataSet) { lookupDataSet_ = dataSet; }
  std::string KeyFields, LookupKeyFields, LookupResultField;

  // Value access. Every accessor raises "Field '%s' has no dataset" without a
  // dataset, and "Cannot access field '%s' as type %s" when the kind does not
  // take that type.
  bool IsNull() const;
  TVariant Value() const { return AsVariant(); }
  void SetValue(const TVariant& value) { SetAsVariant(value); }
  virtual TVariant AsVariant() const;
  // Null (and Empty) clear the field.
  void SetAsVariant(const TVariant& value);
  virtual std::string AsString() const;
  virtual void SetAsString(const std::string& value);
  virtual int32_t AsInteger() const;
  virtual void SetAsInteger(int32_t value);
  virtual int64_t AsLargeInt() const;
  virtual void SetAsLargeInt(int64_t value);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double value);
  virtual double AsCurrency() const;
  virtual void SetAsCurrency(double value);
  virtual TDateTime AsDateTime() const;
  virtual void SetAsDateTime(TDateTime value);
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool value);
  // The text to show: DisplayFormat applied where the kind has one.
  virtual std::string DisplayText() const { return AsString(); }
  // The text to edit.
  std::string Text() const { return AsString(); }
  void SetText(const std::string& value) { SetAsString(value); }
  // No value.
  virtual void Clear();
  // The value of the old-value / new-value state of the dataset (Null for
  // calculated and lookup fields).
  TVariant OldValue() const;
  TVariant NewValue() const;

  // Native access. GetData copies DataSize bytes into buffer (nullptr to ask only
  // whether there is a value); false means no value. While the field validates
  // a new value, GetData answers from that value.
  bool GetData(void* buffer) const;
  // buffer nullptr stores no value.
  void SetData(const void* buffer);
  // Runs OnValidate with buffer as the field's value (the dataset calls this
  // from SetFieldData before it stores the value).
  void Validate(const void* buffer);
  // Fires OnChange (the dataset calls this after a value changed).
  virtual void Change();

  TFieldNotifyEvent OnValidate;
  TFieldNotifyEvent OnChange;

 protected:
  explicit TField(TFieldType dataType, int size = 0);
  void SetDataType(TFieldType type) { dataType_ = type; }
  // "Cannot access field '%s' as type %s".
  [[noreturn]] void AccessError(const char* typeName) const;
  // Raises "Field '%s' has no dataset" when there is none.
  void CheckDataSet() const;
  // Sets the value from a variant that is neither Null nor Empty.
  virtual void SetVarValue(const TVariant& value);

 private:
  friend class TDataSet;
  friend class TFields;
  friend class TFieldDef;

  TDataSet* dataSet_ = nullptr;
  std::string fieldName_;
  std::string displayLabel_;
  std::string defaultExpression_;
  std::string displayFormat_;
  std::string origin_;
  TDataSet* lookupDataSet_ = nullptr;
  int fieldNo_ = 0;
  int size_ = 0;
  int offset_ = 0;
  TFieldType dataType_ = ftUnknown;
  TFieldKind fieldKind_ = fkData;
  TAlignment alignment_ = taLeftJustify;
  bool readOnly_ = false;
  bool required_ = false;
  bool visible_ = true;
  bool validating_ = false;
  const void* validateBuffer_ = nullptr;
};

}  // namespace kerba
