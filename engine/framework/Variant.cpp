/*
 * Converts the dynamic value between its kinds and orders two values. Integers and booleans live
 * in the int64 alternative, doubles, currency and dates in the double one, text in the string one
 * and arrays behind a shared pointer, so type_ decides which alternative the accessors read. The
 * As methods switch on type_ and raise through CastError or RangeError, which never return, so the
 * switches end in them. VarCompareValue settles arrays, Null, Empty and text first, then compares
 * the rest as int64 or double.
 */
#include "Variant.h"

#include <cmath>
#include <limits>

#include "DbConsts.h"
#include "DbErrors.h"
#include "platform/Cp1251.h"
#include "platform/FormatSettings.h"

namespace kerba {

namespace {

// The TDateTime values that have a day number and a time of day.
constexpr double kMinDateTime = -693593.0;  // 0001-01-01
// Dates in [kMinDateTime, kMaxDateTime) are formatted as date and time; DateTimeText prints
// anything else, NaN and infinities included, as a plain number.
constexpr double kMaxDateTime = 2958466.0;  // 10000-01-01

bool IsIntegerType(uint16_t t) { return t == varSmallint || t == varInteger || t == varInt64; }

std::string DateTimeText(double value) {
  if (!std::isfinite(value) || value < kMinDateTime || value >= kMaxDateTime) return FloatToStr(value);
  return FormatDateTime(DateTimeToTimeStamp(value));
}

TVariantRelationship FromSign(int s) { return s < 0 ? vrLessThan : (s > 0 ? vrGreaterThan : vrEqual); }

TVariantRelationship CompareDoubles(double a, double b) {
  // NaN has no order against any value, so a comparison with it reports vrNotEqual.
  if (std::isnan(a) || std::isnan(b)) return vrNotEqual;
  return FromSign(a < b ? -1 : (a > b ? 1 : 0));
}

template <typename T>
TVariantRelationship CompareValues(const T& a, const T& b) {
  // Needs only operator<, so it serves for int64 and for the 0/1 values of booleans.
  return FromSign(a < b ? -1 : (b < a ? 1 : 0));
}

// The text of a boolean as variants read it: True/False in any case, or a number.
bool TextToBool(const std::string& text, bool& value) {
  if (SameText(text, "True")) {
    value = true;
    return true;
  }
  if (SameText(text, "False")) {
    value = false;
    return true;
  }
  double d;
  // Any other text counts when it parses as a number: "0" gives false, "2.5" and "-1" give true.
  if (TryStrToFloat(text, d)) {
    value = d != 0;
    return true;
  }
  return false;
}

}  // namespace

std::string VarTypeAsText(uint16_t varType) {
  // The array bit is removed and the item type named after it, so arrays built by Array come out
  // as "Array Variant".
  if (varType & varArray) return "Array " + VarTypeAsText(static_cast<uint16_t>(varType & ~varArray));
  switch (varType) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varBoolean: return "Boolean";
    case varVariant: return "Variant";
    case varInt64: return "Int64";
    case varString: return "String";
    default: return "Unknown";
  }
}

TVariant TVariant::Null() {
  TVariant v;
  v.type_ = varNull;
  return v;
}
TVariant TVariant::Currency(double value) { return TVariant(varCurrency, value); }
TVariant TVariant::Date(TDateTime value) { return TVariant(varDate, value); }
TVariant TVariant::Array(TVariantArray items) {
  // The type code must be exactly varArray | varVariant because IsArray tests for that value;
  // copies of the variant share the item vector.
  return TVariant(varArray | varVariant, std::make_shared<TVariantArray>(std::move(items)));
}

TVariant VarArrayOf(TVariantArray items) { return TVariant::Array(std::move(items)); }

bool TVariant::IsNumeric() const { return IsIntegerType(type_) || type_ == varDouble || type_ == varCurrency; }

// std::get throws std::bad_variant_access when another alternative is stored, so these are called
// only after type_ has been checked.
int64_t TVariant::IntValue() const { return std::get<int64_t>(value_); }
double TVariant::FloatValue() const { return std::get<double>(value_); }
const std::string& TVariant::StringValue() const { return std::get<std::string>(value_); }

void TVariant::CastError(uint16_t target) const {
  throw EVariantTypeCastError(
      FormatMessage(dbconsts::SVarTypeCouldNotConvert, {VarTypeAsText(type_), VarTypeAsText(target)}));
}

void TVariant::RangeError(uint16_t target) const {
  throw EVariantOverflowError(
      FormatMessage(dbconsts::SVarTypeRangeCheck2, {VarTypeAsText(type_), VarTypeAsText(target)}));
}

std::string TVariant::AsString() const {
  switch (type_) {
    case varEmpty: return std::string();
    case varSmallint:
    case varInteger:
    case varInt64: return IntToStr(IntValue());
    // Booleans are held as 1 or 0 in the int64 alternative.
    case varBoolean: return IntValue() != 0 ? "True" : "False";
    case varDouble:
    case varCurrency: return FloatToStr(FloatValue());
    case varDate: return DateTimeText(FloatValue());
    case varString: return StringValue();
    // Null, arrays and unknown codes cannot become text.
    default: CastError(varString);
  }
}

int64_t TVariant::ToInteger(uint16_t target, int64_t min, int64_t max) const {
  int64_t out = 0;
  switch (type_) {
    case varEmpty: return 0;
    case varSmallint:
    case varInteger:
    case varInt64:
      out = IntValue();
      if (out < min || out > max) RangeError(target);
      return out;
    // True converts to -1 and False to 0.
    case varBoolean: return IntValue() != 0 ? -1 : 0;
    case varDouble:
    case varCurrency:
    case varDate:
      // Doubles and dates are rounded, not truncated, so 2.7 gives 3; a value outside [min, max]
      // raises the overflow error.
      if (!RoundToRange(FloatValue(), min, max, out)) RangeError(target);
      return out;
    case varString: {
      double d;
      // Exact integer text is tried first so large values keep all their digits; only then is it
      // read as a float and rounded, so "2.5" gives 2 and "1e3" gives 1000.
      if (TryStrToInt64(StringValue(), out)) {
        if (out < min || out > max) RangeError(target);
        return out;
      }
      if (!TryStrToFloat(StringValue(), d)) CastError(target);
      if (!RoundToRange(d, min, max, out)) RangeError(target);
      return out;
    }
    default: CastError(target);
  }
}

int16_t TVariant::AsSmallint() const {
  return static_cast<int16_t>(
      ToInteger(varSmallint, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

int32_t TVariant::AsInteger() const {
  return static_cast<int32_t>(
      ToInteger(varInteger, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t TVariant::AsInt64() const {
  return ToInteger(varInt64, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

double TVariant::ToDouble(uint16_t target) const {
  switch (type_) {
    case varEmpty: return 0;
    case varSmallint:
    case varInteger:
    case varInt64: return static_cast<double>(IntValue());
    // As in ToInteger, True reads as -1.
    case varBoolean: return IntValue() != 0 ? -1 : 0;
    case varDouble:
    case varCurrency:
    case varDate: return FloatValue();
    case varString: {
      double d;
      if (!TryStrToFloat(StringValue(), d)) CastError(target);
      return d;
    }
    default: CastError(target);
  }
}

double TVariant::AsDouble() const { return ToDouble(varDouble); }
double TVariant::AsCurrency() const { return ToDouble(varCurrency); }

TDateTime TVariant::AsDate() const {
  // Anything but text converts as a number, so a date keeps its day and its fraction.
  if (type_ != varString) return ToDouble(varDate);
  TTimeStamp stamp;
  if (TryStrToDateTime(StringValue(), stamp)) return TimeStampToDateTime(stamp);
  int32_t ms;
  // Text that is not a date and time is tried as a time alone, its milliseconds divided by
  // kMsPerDay.
  if (TryStrToTime(StringValue(), ms)) return static_cast<double>(ms) / kMsPerDay;
  CastError(varDate);
}

bool TVariant::AsBoolean() const {
  switch (type_) {
    case varEmpty: return false;
    case varSmallint:
    case varInteger:
    case varInt64:
    case varBoolean: return IntValue() != 0;
    case varDouble:
    case varCurrency:
    case varDate: return FloatValue() != 0;
    case varString: {
      bool b;
      if (!TextToBool(StringValue(), b)) CastError(varBoolean);
      return b;
    }
    default: CastError(varBoolean);
  }
}

TVariant TVariant::AsType(uint16_t varType) const {
  // The same type returns a copy, so no conversion or range check runs.
  if (varType == type_) return *this;
  switch (varType) {
    case varEmpty: return TVariant();
    case varNull: return Null();
    // Each target runs the matching As method, so 40000 asked as varSmallint raises
    // EVariantOverflowError.
    case varSmallint: return TVariant(static_cast<short>(AsSmallint()));
    case varInteger: return TVariant(static_cast<int>(AsInteger()));
    case varInt64: return TVariant(static_cast<long long>(AsInt64()));
    case varDouble: return TVariant(AsDouble());
    case varCurrency: return Currency(AsCurrency());
    case varDate: return Date(AsDate());
    case varBoolean: return TVariant(AsBoolean());
    case varString: return TVariant(AsString());
    default: CastError(varType);
  }
}

int TVariant::ArrayLowBound() const {
  // Only arrays have bounds; the low bound is always 0.
  if (!IsArray()) throw EVariantError(dbconsts::SVarNotArray);
  return 0;
}

// An empty array gives -1, one below the low bound.
int TVariant::ArrayHighBound() const { return ArrayCount() - 1; }

int TVariant::ArrayCount() const { return static_cast<int>(Items().size()); }

const TVariantArray& TVariant::Items() const {
  if (!IsArray()) throw EVariantError(dbconsts::SVarNotArray);
  return *std::get<std::shared_ptr<TVariantArray>>(value_);
}

const TVariant& TVariant::operator[](int index) const {
  const TVariantArray& items = Items();
  if (index < 0 || index >= static_cast<int>(items.size())) throw EVariantBadIndexError(dbconsts::SVarArrayBounds);
  return items[static_cast<size_t>(index)];
}

TVariant& TVariant::operator[](int index) {
  Items();  // raises for a non-array
  auto& shared = std::get<std::shared_ptr<TVariantArray>>(value_);
  // Copies share their items until one of them is written.
  if (shared.use_count() > 1) shared = std::make_shared<TVariantArray>(*shared);
  // The bound check comes after the copy, so even an index that raises leaves this variant with
  // its own item vector.
  if (index < 0 || index >= static_cast<int>(shared->size())) throw EVariantBadIndexError(dbconsts::SVarArrayBounds);
  return (*shared)[static_cast<size_t>(index)];
}

// Null and Empty give the empty text, where AsString raises for Null.
std::string VarToStr(const TVariant& v) { return v.IsClear() ? std::string() : v.AsString(); }

namespace {

// The type a text is read as when it meets a value of type t.
uint16_t TextTargetFor(uint16_t t) {
  // Text against currency, date or boolean is parsed as that type; against anything else it is
  // parsed as a double.
  switch (t) {
    case varCurrency: return varCurrency;
    case varDate: return varDate;
    case varBoolean: return varBoolean;
    default: return varDouble;
  }
}

TVariantRelationship CompareTextWith(const TVariant& text, const TVariant& other, bool textFirst) {
  const uint16_t target = TextTargetFor(other.VarType());
  TVariantRelationship r;
  if (target == varBoolean) {
    // Against a boolean both sides become 1 or 0, so "True" equals True and "0" is below it.
    r = CompareValues(text.AsBoolean() ? 1 : 0, other.AsBoolean() ? 1 : 0);
  } else {
    // A text that does not parse as the target raises here instead of comparing unequal.
    const double t = text.AsType(target).AsDouble();
    r = CompareDoubles(t, other.AsDouble());
  }
  // The result is from the text's side; when the text was the right operand the order is flipped,
  // so 9 against "10" gives vrLessThan.
  if (textFirst || r == vrEqual || r == vrNotEqual) return r;
  return r == vrLessThan ? vrGreaterThan : vrLessThan;
}

// Unassigned compares as the zero of the other side's type.
TVariant ZeroOf(uint16_t t) {
  // Text compares against the empty text, booleans against false, integer kinds against 0 and all
  // other types against 0.0.
  switch (t) {
    case varString: return TVariant(std::string());
    case varBoolean: return TVariant(false);
    case varSmallint:
    case varInteger:
    case varInt64: return TVariant(0);
    default: return TVariant(0.0);
  }
}

}  // namespace

TVariantRelationship VarCompareValue(const TVariant& a, const TVariant& b) {
  const uint16_t ta = a.VarType(), tb = b.VarType();
  if (a.IsArray() || b.IsArray()) {
    // Arrays compare item by item; an array and a single value are unequal.
    if (!a.IsArray() || !b.IsArray() || a.ArrayCount() != b.ArrayCount()) return vrNotEqual;
    for (int i = 0; i < a.ArrayCount(); ++i) {
      // The first item that is not equal decides, vrNotEqual included.
      const TVariantRelationship r = VarCompareValue(a[i], b[i]);
      if (r != vrEqual) return r;
    }
    return vrEqual;
  }
  // Null is checked before Empty, so Null also sorts below an unassigned value.
  if (ta == varNull || tb == varNull) {
    if (ta == tb) return vrEqual;
    return ta == varNull ? vrLessThan : vrGreaterThan;
  }
  if (ta == varEmpty && tb == varEmpty) return vrEqual;
  // Empty against 5 becomes 0 against 5, which gives vrLessThan.
  if (ta == varEmpty) return VarCompareValue(ZeroOf(tb), b);
  if (tb == varEmpty) {
    // The sides are swapped to reuse the case above, and the order is swapped back.
    const TVariantRelationship r = VarCompareValue(b, a);
    if (r == vrLessThan) return vrGreaterThan;
    if (r == vrGreaterThan) return vrLessThan;
    return r;
  }
  if (ta == varString && tb == varString) {
    // Two texts compare byte by byte with case, not through the code page collation.
    const int c = a.AsString().compare(b.AsString());
    return FromSign(c);
  }
  if (ta == varString) return CompareTextWith(a, b, true);
  if (tb == varString) return CompareTextWith(b, a, false);
  if (ta == varBoolean || tb == varBoolean) {
    if (ta == varBoolean && tb == varBoolean) return CompareValues(a.AsBoolean() ? 1 : 0, b.AsBoolean() ? 1 : 0);
    // A flag against a number counts as its integer value (True is -1).
    return CompareDoubles(a.AsDouble(), b.AsDouble());
  }
  // Two integer kinds compare as int64, so values beyond 2^53 are not rounded through double.
  if (IsIntegerType(ta) && IsIntegerType(tb)) return CompareValues(a.AsInt64(), b.AsInt64());
  return CompareDoubles(a.AsDouble(), b.AsDouble());
}

bool TVariant::operator==(const TVariant& other) const { return VarCompareValue(*this, other) == vrEqual; }

bool RoundToRange(double d, int64_t min, int64_t max, int64_t& out) {
  if (!std::isfinite(d)) return false;
  // std::nearbyint rounds half to even under the default rounding mode: 2.5 gives 2, 3.5 gives 4,
  // and 32767.5 gives 32768, which then fails the int16 range.
  const double r = std::nearbyint(d);
  // 2^63 is exact in double; anything at or above it does not fit int64.
  if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return false;
  out = static_cast<int64_t>(r);
  return out >= min && out <= max;
}

}  // namespace kerba
