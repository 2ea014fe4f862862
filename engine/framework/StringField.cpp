/*
 * Stores a fixed-width text field and converts it to and from the other value kinds by parsing or
 * formatting text. Every getter goes through ReadText, which returns the text up to its first zero
 * byte. Every setter formats its value and passes it to SetAsString, which cuts it to Size bytes.
 */
#include "StringField.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "DbConsts.h"
#include "DbErrors.h"
#include "platform/FormatSettings.h"

namespace kerba {

using namespace dbconsts;

TStringField::TStringField(int size) : TField(ftString, size) {}

bool TStringField::ReadText(std::string& text) const {
  // One byte more than the value: a text as long as the buffer still ends.
  std::vector<char> buffer(static_cast<size_t>(DataSize()) + 1, '\0');
  // With no value, ReadText reports false; AsVariant turns that into Null and AsString into the
  // empty text.
  if (!GetData(buffer.data())) return false;
  text.assign(buffer.data(), strnlen(buffer.data(), static_cast<size_t>(DataSize())));
  return true;
}

TVariant TStringField::AsVariant() const {
  std::string text;
  if (!ReadText(text)) return TVariant::Null();
  return TVariant(std::move(text));
}

std::string TStringField::AsString() const {
  std::string text;
  ReadText(text);
  return text;
}

void TStringField::SetAsString(const std::string& value) {
  // The buffer is DataSize (Size + 1) zero bytes and at most Size are copied, so the last byte
  // stays zero; with Size 5, "Hello world" is stored as "Hello".
  std::vector<char> buffer(static_cast<size_t>(DataSize()), '\0');
  std::memcpy(buffer.data(), value.data(), std::min(value.size(), static_cast<size_t>(Size())));
  SetData(buffer.data());
}

int32_t TStringField::AsInteger() const {
  const std::string text = AsString();
  int32_t value;
  if (!TryStrToInt(text, value)) throw EConvertError(FormatMessage(SInvalidInteger, {text}));
  return value;
}

void TStringField::SetAsInteger(int32_t value) { SetAsString(IntToStr(value)); }

int64_t TStringField::AsLargeInt() const {
  const std::string text = AsString();
  int64_t value;
  if (!TryStrToInt64(text, value)) throw EConvertError(FormatMessage(SInvalidInteger, {text}));
  return value;
}

void TStringField::SetAsLargeInt(int64_t value) { SetAsString(IntToStr(value)); }

double TStringField::AsFloat() const {
  const std::string text = AsString();
  double value;
  if (!TryStrToFloat(text, value)) throw EConvertError(FormatMessage(SInvalidFloat, {text}));
  return value;
}

void TStringField::SetAsFloat(double value) { SetAsString(FloatToStr(value)); }

TDateTime TStringField::AsDateTime() const {
  const std::string text = AsString();
  TTimeStamp stamp;
  if (TryStrToDateTime(text, stamp)) return TimeStampToDateTime(stamp);
  int32_t ms;
  // A text with no date part is read as a time alone, its milliseconds divided by kMsPerDay.
  if (TryStrToTime(text, ms)) return static_cast<double>(ms) / kMsPerDay;
  throw EConvertError(FormatMessage(SInvalidDateTime, {text}));
}

void TStringField::SetAsDateTime(TDateTime value) { SetAsString(TVariant::Date(value).AsString()); }

bool TStringField::AsBoolean() const {
  const std::string text = AsString();
  if (text.empty()) return false;
  // Only the first character counts: "yes" is true, while "1" and "no" are false.
  const char c = text[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// With Size 1 the words are cut to "T" and "F", which AsBoolean still reads back as the same flag.
void TStringField::SetAsBoolean(bool value) { SetAsString(value ? "True" : "False"); }

void TStringField::SetVarValue(const TVariant& value) { SetAsString(value.AsString()); }

}  // namespace kerba
