/*
 * Implements the boolean field's conversions. GetData and SetData move the 16-bit flag, and the
 * true and false texts split out of DisplayValues are what AsString returns and what SetAsString
 * matches; a field with no data reads as Null, empty text or false.
 */
#include "BooleanField.h"

#include "DbConsts.h"
#include "DbErrors.h"
#include "platform/Cp1251.h"

namespace kerba {

using namespace dbconsts;

TBooleanField::TBooleanField() : TField(ftBoolean) {}

void TBooleanField::SetDisplayValues(std::string values) {
  const size_t semicolon = values.find(';');
  trueText_ = values.substr(0, semicolon);
  // Split at the first semicolon: "Yes;No" gives "Yes" and "No"; with no semicolon the whole
  // string is the true text and the false text is empty.
  falseText_ = semicolon == std::string::npos ? std::string() : values.substr(semicolon + 1);
  displayValues_ = std::move(values);
}

TVariant TBooleanField::AsVariant() const {
  int16_t v = 0;
  if (!GetData(&v)) return TVariant::Null();
  return TVariant(v != 0);
}

std::string TBooleanField::AsString() const {
  int16_t v = 0;
  if (!GetData(&v)) return std::string();
  return v != 0 ? trueText_ : falseText_;
}

bool TBooleanField::AsBoolean() const {
  int16_t v = 0;
  return GetData(&v) && v != 0;
}

void TBooleanField::SetAsBoolean(bool value) {
  // The flag is written as -1 for true, as the framework's word-sized boolean.
  const int16_t v = value ? -1 : 0;
  SetData(&v);
}

void TBooleanField::SetAsString(const std::string& value) {
  if (value.empty()) {
    Clear();
    return;
  }
  // A leading part of either text is enough; the false text is tried first.
  const std::string_view text(value);
  // "f" matches "False" by its first letter; a text longer than the display text, such as
  // "Falsey", matches neither and raises.
  if (SameText(text, std::string_view(falseText_).substr(0, text.size())))
    SetAsBoolean(false);
  else if (SameText(text, std::string_view(trueText_).substr(0, text.size())))
    SetAsBoolean(true);
  else
    DatabaseErrorFmt(SInvalidBoolValue, {value, DisplayName()});
}

void TBooleanField::SetVarValue(const TVariant& value) { SetAsBoolean(value.AsBoolean()); }

}  // namespace kerba
