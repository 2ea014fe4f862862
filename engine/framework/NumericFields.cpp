/*
 * Implements reading and assigning the numeric field kinds over TField's raw GetData/SetData
 * storage. Each getter reads the native width and treats a failed GetData as null, returning a
 * null variant, an empty text or 0. Setters funnel into one native assignment per kind: integer
 * kinds route floats and texts through TNumericField's helpers into SetAsLargeInt, then
 * SetAsInteger, with CheckRange applied, while the float kind funnels everything into SetAsFloat.
 * Reading a value that does not fit the requested integer width raises the integer overflow
 * exception.
 */
#include "NumericFields.h"

#include <limits>

#include "DbConsts.h"
#include "DbErrors.h"
#include "FormatFloat.h"
#include "Variant.h"
#include "platform/FormatSettings.h"

namespace kerba {

using namespace dbconsts;

namespace {

[[noreturn]] void IntegerOverflow() { throw Exception(SIntegerOverflow); }

}  // namespace

// Every numeric kind starts right-justified.
TNumericField::TNumericField(TFieldType type) : TField(type) { SetAlignment(taRightJustify); }

// RoundToRange decides both the rounding and the fit in [min, max]. On failure, the range error
// lists the value, the field's display name and both bounds. Otherwise the virtual SetAsLargeInt
// applies the kind's own checks and storage.
void TNumericField::SetRoundedFloat(double value, int64_t min, int64_t max) {
  int64_t v;
  if (!RoundToRange(value, min, max, v))
    DatabaseErrorFmt(SFieldRangeError, {FloatToStr(value), DisplayName(), IntToStr(min), IntToStr(max)});
  SetAsLargeInt(v);
}

void TNumericField::SetIntegerText(const std::string& value) {
  if (value.empty()) {
    Clear();
    return;
  }
  int64_t v;
  // A text that TryStrToInt64 rejects raises the invalid integer error, which names the text and
  // the field.
  if (!TryStrToInt64(value, v)) DatabaseErrorFmt(SInvalidIntegerValue, {value, DisplayName()});
  SetAsLargeInt(v);
}

// ---- TIntegerField ----

TIntegerField::TIntegerField(TFieldType type) : TNumericField(type) {}

// Smallint stores 2 bytes; ftInteger and ftAutoInc store 4.
int TIntegerField::DataSize() const { return DataType() == ftSmallint ? 2 : 4; }

int64_t TIntegerField::TypeMin() const { return std::numeric_limits<int32_t>::min(); }
int64_t TIntegerField::TypeMax() const { return std::numeric_limits<int32_t>::max(); }

// Reads in the stored width and widens int16 to int32. Returns false when GetData does, which the
// callers treat as null.
bool TIntegerField::ReadValue(int32_t& value) const {
  if (DataType() == ftSmallint) {
    int16_t v = 0;
    if (!GetData(&v)) return false;
    value = v;
    return true;
  }
  int32_t v = 0;
  if (!GetData(&v)) return false;
  value = v;
  return true;
}

TVariant TIntegerField::AsVariant() const {
  int32_t v;
  if (!ReadValue(v)) return TVariant::Null();
  return TVariant(static_cast<int>(v));
}

std::string TIntegerField::AsString() const {
  int32_t v;
  return ReadValue(v) ? IntToStr(v) : std::string();
}

std::string TIntegerField::DisplayText() const {
  int32_t v;
  if (!ReadValue(v)) return std::string();
  // A DisplayFormat is applied through FormatFloat on the value converted to double.
  return DisplayFormat().empty() ? IntToStr(v) : FormatFloat(DisplayFormat(), v);
}

int32_t TIntegerField::AsInteger() const {
  int32_t v = 0;
  // A null value reads as 0.
  return ReadValue(v) ? v : 0;
}

void TIntegerField::CheckRange(int64_t value) const {
  int64_t min = minValue_, max = maxValue_;
  // The native range applies only when both bounds are 0; otherwise the bounds are used exactly as
  // set. For example, a smallint field with no bounds rejects 40000, since it is above 32767.
  if (min == 0 && max == 0) {
    min = TypeMin();
    max = TypeMax();
  }
  if (value < min || value > max)
    DatabaseErrorFmt(SFieldRangeError, {IntToStr(value), DisplayName(), IntToStr(min), IntToStr(max)});
}

void TIntegerField::SetAsInteger(int32_t value) {
  CheckRange(value);
  if (DataType() == ftSmallint) {
    // CheckRange has already run, so the value is narrowed into the 2-byte store.
    const int16_t v = static_cast<int16_t>(value);
    SetData(&v);
  } else {
    SetData(&value);
  }
}

void TIntegerField::SetAsLargeInt(int64_t value) {
  // The check runs on the full 64-bit value before the int32 cast, so 5000000000 raises instead of
  // wrapping.
  CheckRange(value);
  SetAsInteger(static_cast<int32_t>(value));
}

// The range check against MinValue and MaxValue follows in SetAsLargeInt.
void TIntegerField::SetAsFloat(double value) { SetRoundedFloat(value, TypeMin(), TypeMax()); }

void TIntegerField::SetAsString(const std::string& value) { SetIntegerText(value); }

// The variant is converted to int before the usual range-checked assignment.
void TIntegerField::SetVarValue(const TVariant& value) { SetAsInteger(value.AsInteger()); }

TSmallintField::TSmallintField() : TIntegerField(ftSmallint) {}
// Only the native range differs from TIntegerField; storage and reading already switch on
// ftSmallint.
int64_t TSmallintField::TypeMin() const { return std::numeric_limits<int16_t>::min(); }
int64_t TSmallintField::TypeMax() const { return std::numeric_limits<int16_t>::max(); }

TAutoIncField::TAutoIncField() : TIntegerField(ftAutoInc) {}

// ---- TLargeintField ----

TLargeintField::TLargeintField() : TNumericField(ftLargeint) {}

// Reads the 8-byte value directly; a failed read becomes a null variant.
TVariant TLargeintField::AsVariant() const {
  int64_t v = 0;
  if (!GetData(&v)) return TVariant::Null();
  return TVariant(static_cast<long long>(v));
}

std::string TLargeintField::AsString() const {
  int64_t v = 0;
  return GetData(&v) ? IntToStr(v) : std::string();
}

std::string TLargeintField::DisplayText() const {
  int64_t v = 0;
  if (!GetData(&v)) return std::string();
  // The display format goes through double, which holds every integer only up to 2^53 in
  // magnitude.
  return DisplayFormat().empty() ? IntToStr(v) : FormatFloat(DisplayFormat(), static_cast<double>(v));
}

int64_t TLargeintField::AsLargeInt() const {
  int64_t v = 0;
  return GetData(&v) ? v : 0;
}

int32_t TLargeintField::AsInteger() const {
  const int64_t v = AsLargeInt();
  // Raises instead of truncating when the stored 64-bit value lies outside int32.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) IntegerOverflow();
  return static_cast<int32_t>(v);
}

// Stores without any MinValue/MaxValue check; TLargeintField has no such bounds.
void TLargeintField::SetAsLargeInt(int64_t value) { SetData(&value); }

void TLargeintField::SetAsFloat(double value) {
  SetRoundedFloat(value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

void TLargeintField::SetAsString(const std::string& value) { SetIntegerText(value); }

void TLargeintField::SetVarValue(const TVariant& value) { SetAsLargeInt(value.AsInt64()); }

// ---- TFloatField ----

TFloatField::TFloatField(TFieldType type) : TNumericField(type) { currency_ = type == ftCurrency; }

bool TFloatField::ReadValue(double& value) const {
  double v = 0;
  if (!GetData(&v)) return false;
  value = v;
  return true;
}

TVariant TFloatField::AsVariant() const {
  double v;
  if (!ReadValue(v)) return TVariant::Null();
  return TVariant(v);
}

std::string TFloatField::AsString() const {
  double v;
  return ReadValue(v) ? FloatToStr(v) : std::string();
}

std::string TFloatField::DisplayText() const {
  double v;
  if (!ReadValue(v)) return std::string();
  if (!DisplayFormat().empty()) return FormatFloat(DisplayFormat(), v);
  // With no DisplayFormat, a currency field shows grouped with two decimals, so 1234.5 shows as
  // "1,234.50" with the settings' separators.
  if (currency_) return FormatFloat("#,##0.00", v);
  return FloatToStr(v);
}

double TFloatField::AsFloat() const {
  double v = 0;
  return ReadValue(v) ? v : 0;
}

int32_t TFloatField::AsInteger() const {
  int64_t v;
  // Conversion to a whole number goes through RoundToRange against int32 bounds; a failure, such
  // as a value beyond about 2.1e9, raises the integer overflow exception.
  if (!RoundToRange(AsFloat(), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v))
    IntegerOverflow();
  return static_cast<int32_t>(v);
}

int64_t TFloatField::AsLargeInt() const {
  int64_t v;
  if (!RoundToRange(AsFloat(), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), v))
    IntegerOverflow();
  return v;
}

void TFloatField::SetAsFloat(double value) {
  // The range applies only when either bound is non-zero. For example, with MinValue 0 and
  // MaxValue 100, assigning 150 raises the range error and nothing is stored.
  if ((minValue_ != 0 || maxValue_ != 0) && (value < minValue_ || value > maxValue_))
    DatabaseErrorFmt(SFieldRangeError, {FloatToStr(value), DisplayName(), FloatToStr(minValue_), FloatToStr(maxValue_)});
  SetData(&value);
}

void TFloatField::SetAsString(const std::string& value) {
  if (value.empty()) {
    Clear();
    return;
  }
  double v;
  // A text TryStrToFloat rejects raises the invalid float error; a parsed value still goes through
  // SetAsFloat's range check.
  if (!TryStrToFloat(value, v)) DatabaseErrorFmt(SInvalidFloatValue, {value, DisplayName()});
  SetAsFloat(v);
}

void TFloatField::SetVarValue(const TVariant& value) { SetAsFloat(value.AsDouble()); }

TCurrencyField::TCurrencyField() : TFloatField(ftCurrency) {}

// The same stored double as TFloatField, returned as a currency variant instead of a plain double.
TVariant TCurrencyField::AsVariant() const {
  double v;
  if (!ReadValue(v)) return TVariant::Null();
  return TVariant::Currency(v);
}

}  // namespace kerba
