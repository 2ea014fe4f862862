/*
 * Implements the base field: name and size rules checked against its dataset, native value access
 * through the dataset's GetFieldData and SetFieldData, and the validation window during which
 * GetData answers from the value under validation. Every typed accessor of the base class raises
 * an access error, so a field kind works only through the accessors its subclass overrides.
 * SetAsVariant clears on Null or Empty and otherwise dispatches to SetVarValue.
 */
#include "Field.h"

#include <cstring>

#include "DataSet.h"
#include "DbConsts.h"
#include "DbErrors.h"

namespace kerba {

using namespace dbconsts;

TField::TField(TFieldType dataType, int size) : size_(size), dataType_(dataType) {}

TField::~TField() = default;

void TField::SetFieldName(std::string name) {
  if (dataSet_ != nullptr) {
    TField* other = dataSet_->FindField(name);
    // Keeping its own name, or any name while the field has no dataset, passes; another field of
    // the dataset found by that name raises, prefixed with the dataset's name.
    if (other != nullptr && other != this) DatabaseErrorFmt(SDuplicateFieldName, {name}, dataSet_);
  }
  fieldName_ = std::move(name);
}

std::string TField::DisplayName() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }

void TField::SetSize(int size) {
  // A negative size raises before the dataset is asked, and the size changes only after
  // CheckInactive returns.
  if (size < 0) DatabaseError(SInvalidFieldSize);
  if (dataSet_ != nullptr) dataSet_->CheckInactive();
  size_ = size;
}

// Without a dataset the index is -1.
int TField::Index() const { return dataSet_ != nullptr ? dataSet_->Fields().IndexOf(this) : -1; }

bool TField::CanModify() const {
  // Calculated, lookup and internal-calc fields never pass this test, whatever their ReadOnly.
  return !readOnly_ && fieldKind_ == fkData && dataSet_ != nullptr && dataSet_->CanModify();
}

void TField::CheckDataSet() const {
  if (dataSet_ == nullptr) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
}

void TField::AccessError(const char* typeName) const {
  DatabaseErrorFmt(SFieldAccessError, {DisplayName(), typeName});
}

bool TField::GetData(void* buffer) const {
  CheckDataSet();
  // While validating, the dataset is bypassed: a null validateBuffer_ means the value under
  // validation is a clear, so the field reads as null; a nullptr buffer only asks for presence.
  if (validating_) {
    if (validateBuffer_ != nullptr && buffer != nullptr && DataSize() > 0)
      std::memcpy(buffer, validateBuffer_, static_cast<size_t>(DataSize()));
    return validateBuffer_ != nullptr;
  }
  // const_cast because GetFieldData takes a non-const field.
  return dataSet_->GetFieldData(const_cast<TField*>(this), buffer);
}

void TField::SetData(const void* buffer) {
  CheckDataSet();
  dataSet_->SetFieldData(this, buffer);
}

void TField::Validate(const void* buffer) {
  // With no handler the validation state is never touched.
  if (!OnValidate) return;
  // While the handler runs, reading the field gives the value being validated.
  const bool wasValidating = validating_;
  const void* previous = validateBuffer_;
  validating_ = true;
  validateBuffer_ = buffer;
  try {
    OnValidate(*this);
  } catch (...) {
    validating_ = wasValidating;
    validateBuffer_ = previous;
    throw;
  }
  validating_ = wasValidating;
  validateBuffer_ = previous;
}

void TField::Change() {
  if (OnChange) OnChange(*this);
}

bool TField::IsNull() const { return !GetData(nullptr); }

// AccessError never returns, so these base accessors need no return statement.
TVariant TField::AsVariant() const { AccessError("Variant"); }

void TField::SetAsVariant(const TVariant& value) {
  if (value.IsClear())
    Clear();
  else
    SetVarValue(value);
}

void TField::SetVarValue(const TVariant& value) { AccessError("Variant"); }

std::string TField::AsString() const { AccessError("String"); }
void TField::SetAsString(const std::string& value) { AccessError("String"); }
int32_t TField::AsInteger() const { AccessError("Integer"); }
void TField::SetAsInteger(int32_t value) { AccessError("Integer"); }
int64_t TField::AsLargeInt() const { AccessError("LargeInt"); }
void TField::SetAsLargeInt(int64_t value) { AccessError("LargeInt"); }
double TField::AsFloat() const { AccessError("Float"); }
void TField::SetAsFloat(double value) { AccessError("Float"); }
double TField::AsCurrency() const { AccessError("Currency"); }
void TField::SetAsCurrency(double value) { AccessError("Currency"); }
TDateTime TField::AsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTime(TDateTime value) { AccessError("DateTime"); }
bool TField::AsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBoolean(bool value) { AccessError("Boolean"); }

// A nullptr buffer is SetData's form for storing no value.
void TField::Clear() { SetData(nullptr); }

TVariant TField::OldValue() const {
  CheckDataSet();
  // Asks the dataset for the value under its old-value state instead of reading the current
  // record.
  return dataSet_->GetStateFieldValue(dsOldValue, const_cast<TField*>(this));
}

TVariant TField::NewValue() const {
  CheckDataSet();
  return dataSet_->GetStateFieldValue(dsNewValue, const_cast<TField*>(this));
}

}  // namespace kerba
