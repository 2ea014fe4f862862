// TVariant: the framework's dynamic value, used for field values, key values of
// searches and the results of lookups.
//
// A variant is unassigned (Empty), Null, a smallint, integer, int64, boolean,
// double, currency (held as a double, as the engine stores money), date
// (TDateTime: days since 1899-12-30), a string (code page 1251 bytes) or an
// array of variants (VarArrayOf). Conversions follow the framework's rules:
// numbers and dates become text through the format settings, text becomes a
// number or a date by parsing, Empty converts to the zero of every type, and
// Null converts to nothing: "Could not convert variant of type (Null) into type
// (String)". Comparison: Null equals only Null; Empty equals the zero of the
// other side's type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/DateTime.h"

namespace kerba {

// The framework's variant type codes.
enum TVarType : uint16_t {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varBoolean = 0x000B,
  varVariant = 0x000C,
  varInt64 = 0x0014,
  varString = 0x0100,
  varArray = 0x2000,
};

// The framework's name of a variant type: "Empty", "Null", "Smallint",
// "Integer", "Double", "Currency", "Date", "Boolean", "Int64", "String",
// "Array Variant" for an array.
std::string VarTypeAsText(uint16_t varType);

// Comparison result of two variants.
enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class TVariant;
using TVariantArray = std::vector<TVariant>;

class TVariant {
 public:
  // Unassigned.
  TVariant() = default;
  TVariant(short value) : type_(varSmallint), value_(int64_t{value}) {}
  TVariant(int value) : type_(varInteger), value_(int64_t{value}) {}
  TVariant(long value) : type_(varInt64), value_(int64_t{value}) {}
  TVariant(long long value) : type_(varInt64), value_(int64_t{value}) {}
  // Unsigned numbers are held as Int64 (values above its range wrap).
  TVariant(unsigned value) : type_(varInt64), value_(int64_t{value}) {}
  TVariant(unsigned long value) : type_(varInt64), value_(static_cast<int64_t>(value)) {}
  TVariant(unsigned long long value) : type_(varInt64), value_(static_cast<int64_t>(value)) {}
  TVariant(bool value) : type_(varBoolean), value_(int64_t{value ? 1 : 0}) {}
  TVariant(double value) : type_(varDouble), value_(value) {}
  TVariant(const char* text) : type_(varString), value_(std::string(text ? text : "")) {}
  TVariant(std::string text) : type_(varString), value_(std::move(text)) {}
  TVariant(std::string_view text) : type_(varString), value_(std::string(text)) {}

  static TVariant Null();
  static TVariant Currency(double value);
  static TVariant Date(TDateTime value);
  static TVariant Array(TVariantArray items);

  uint16_t VarType() const { return type_; }
  bool IsEmpty() const { return type_ == varEmpty; }
  bool IsNull() const { return type_ == varNull; }
  bool IsArray() const { return type_ == (varArray | varVariant); }
  // Empty or Null.
  bool IsClear() const { return type_ == varEmpty || type_ == varNull; }
  // Integer kinds, double, currency (not date, not boolean).
  bool IsNumeric() const;
  bool IsString() const { return type_ == varString; }

  // Conversions; each raises EVariantTypeCastError (or EVariantOverflowError
  // when the value does not fit) with the framework's text.
  std::string AsString() const;
  // The text of a string variant without a copy, valid while the variant
  // lives unchanged. REQUIRES: IsString().
  std::string_view StringView() const { return *std::get_if<std::string>(&value_); }
  int16_t AsSmallint() const;
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  double AsCurrency() const;
  TDateTime AsDate() const;
  bool AsBoolean() const;

  // The value converted to another variant type (ChangeType); Null and Empty
  // stay as they are when the target is not a plain type.
  TVariant AsType(uint16_t varType) const;

  // Arrays: indexes run from ArrayLowBound() (0) to ArrayHighBound().
  int ArrayLowBound() const;
  int ArrayHighBound() const;
  int ArrayCount() const;
  // Raises EVariantBadIndexError outside the bounds.
  const TVariant& operator[](int index) const;
  TVariant& operator[](int index);
  const TVariantArray& Items() const;

  // Equality as the framework compares values: Null equals only Null; otherwise
  // both sides are brought to a common type (a text against a number is read as
  // a number and raises when it is not one).
  bool operator==(const TVariant& other) const;
  bool operator!=(const TVariant& other) const { return !(*this == other); }

 private:
  using Storage = std::variant<std::monostate, int64_t, double, std::string, std::shared_ptr<TVariantArray>>;
  TVariant(uint16_t type, Storage value) : type_(type), value_(std::move(value)) {}

  int64_t IntValue() const;
  double FloatValue() const;
  const std::string& StringValue() const;
  [[noreturn]] void CastError(uint16_t target) const;
  [[noreturn]] void RangeError(uint16_t target) const;
  int64_t ToInteger(uint16_t target, int64_t min, int64_t max) const;
  double ToDouble(uint16_t target) const;

  uint16_t type_ = varEmpty;
  Storage value_;
};

TVariant VarArrayOf(TVariantArray items);
inline TVariant Null() { return TVariant::Null(); }
inline TVariant Unassigned() { return TVariant(); }
inline bool VarIsNull(const TVariant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const TVariant& v) { return v.IsEmpty(); }
inline bool VarIsClear(const TVariant& v) { return v.IsClear(); }
inline bool VarIsArray(const TVariant& v) { return v.IsArray(); }
// Text of a variant with Null (and Empty) as the empty text.
std::string VarToStr(const TVariant& v);
// Ordering of two variants: Null sorts before every value and equals only
// Null; arrays compare item by item (vrNotEqual for different lengths or an
// array against a single value).
TVariantRelationship VarCompareValue(const TVariant& a, const TVariant& b);

// Rounds to an integer of [min, max], ties to even as the framework rounds
// (variants and numeric fields alike); false when it does not fit.
bool RoundToRange(double d, int64_t min, int64_t max, int64_t& out);

}  // namespace kerba
