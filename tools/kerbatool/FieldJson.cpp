#include "FieldJson.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Base64.h"
#include "platform/Cp1251.h"
#include "platform/DateTime.h"
#include "storage/KerbaRecord.h"

namespace kerba::tool {
namespace {

using K = TKerbaFieldKind;

// Beyond this a double no longer holds every whole millisecond, and the day
// number is far outside the calendar anyway.
constexpr double kMaxWholeMsecs = 9e15;

void AppendText(std::string& out, std::string_view cp1251) { AppendJsonString(out, Cp1251ToUtf8(cp1251)); }

void AppendBlob(std::string& out, const uint8_t* slot, const TKerbaField& field) {
  const auto* bytes = reinterpret_cast<const char*>(SlotPointer(slot));
  const int32_t length = SlotBlobLength(slot);
  const std::string_view value(bytes, length > 0 ? static_cast<size_t>(length) : 0);
  if (field.Kind == K::Memo || field.Kind == K::FmtMemo) {
    AppendText(out, value);
    return;
  }
  out += "{\"base64\": \"";
  out += Base64Encode(value);
  out += "\"}";
}

void AppendDateLike(std::string& out, bool ok, const std::string& text, double number) {
  if (ok) AppendJsonString(out, text);
  else AppendJsonDouble(out, number);
}

void AppendDateLike(std::string& out, bool ok, const std::string& text, int32_t number) {
  if (ok) AppendJsonString(out, text);
  else AppendJsonInteger(out, number);
}

bool Digits(std::string_view text, size_t at, size_t count, int& value) {
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

bool Mismatch(const TJsonValue& value, const char* expected, std::string& error) {
  error = std::string("expected ") + expected + ", got " + JsonTypeName(value.Type());
  return false;
}

bool IntegerInRange(const TJsonValue& value, int64_t low, int64_t high, int64_t& result,
                    std::string& error) {
  if (!value.IsNumber()) return Mismatch(value, "an integer", error);
  if (!JsonNumberToInt64(value.Text(), result) || result < low || result > high) {
    error = "expected an integer from " + std::to_string(low) + " to " + std::to_string(high) +
            ", got " + value.Text();
    return false;
  }
  return true;
}

bool Double(const TJsonValue& value, double& result, std::string& error) {
  if (!value.IsNumber() || !JsonNumberToDouble(value.Text(), result)) return Mismatch(value, "a number", error);
  return true;
}

// A text of a text kind in code page 1251; texts end at a zero byte in the
// table, so one inside the text cannot be kept.
bool TableText(const TJsonValue& value, bool zeroAllowed, std::string& text, std::string& error,
               bool& lossy) {
  if (!value.IsString()) return Mismatch(value, "a string", error);
  bool clean = true;
  text = Utf8ToCp1251(value.Text(), &clean);
  if (!clean) lossy = true;
  if (!zeroAllowed && text.find('\0') != std::string::npos) {
    error = "a text of this kind cannot hold the character U+0000";
    return false;
  }
  return true;
}

bool TooLong(size_t length, size_t limit, std::string& error) {
  error = "text of " + std::to_string(length) + " characters is longer than " + std::to_string(limit);
  return false;
}

// A date or a time: its text in the dump's format (parse reads it, expected
// names it), or its 32-bit native number.
bool StoreDayOrTime(uint8_t* slot, const TJsonValue& value, bool (*parse)(std::string_view, int32_t&),
                    const char* expected, std::string& error) {
  int32_t native = 0;
  if (value.IsString()) {
    if (!parse(value.Text(), native)) {
      error = std::string("expected ") + expected + ", got \"" + value.Text() + "\"";
      return false;
    }
  } else {
    int64_t n = 0;
    if (!IntegerInRange(value, INT32_MIN, INT32_MAX, n, error)) return false;
    native = static_cast<int32_t>(n);
  }
  StoreSlot<int32_t>(slot, native);
  return true;
}

bool StoreDateTime(uint8_t* slot, const TJsonValue& value, std::string& error) {
  double msecs = 0;
  if (value.IsString()) {
    if (!ParseDateTimeText(value.Text(), msecs)) {
      error = "expected a date and time \"YYYY-MM-DDTHH:MM:SS.mmm\", got \"" + value.Text() + "\"";
      return false;
    }
  } else if (!Double(value, msecs, error)) {
    return false;
  }
  StoreSlot<double>(slot, msecs);
  return true;
}

bool StoreBlob(uint8_t* slot, const TKerbaField& field, const TJsonValue& value, std::string& error,
               bool& lossy) {
  std::string bytes;
  if (field.Kind == K::Memo || field.Kind == K::FmtMemo) {
    if (!TableText(value, true, bytes, error, lossy)) return false;
  } else {
    const TJsonValue* text = value.IsObject() && value.Members().size() == 1 ? value.Find("base64") : nullptr;
    if (text == nullptr || !text->IsString()) {
      error = std::string("expected {\"base64\": \"...\"}, got ") + JsonTypeName(value.Type());
      return false;
    }
    if (!Base64Decode(text->Text(), bytes)) {
      error = "invalid base64 text";
      return false;
    }
  }
  if (bytes.size() > static_cast<size_t>(kMaxBlobLength)) {
    error = "value of " + std::to_string(bytes.size()) + " bytes is longer than " + std::to_string(kMaxBlobLength);
    return false;
  }
  SetSlotBlob(slot, bytes.data(), static_cast<int32_t>(bytes.size()));
  return true;
}

}  // namespace

bool FormatDateText(int32_t dayNumber, std::string& text) {
  int y = 0, m = 0, d = 0;
  if (!DecodeDate(dayNumber, y, m, d)) return false;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
  text = buffer;
  return true;
}

bool FormatTimeText(int32_t msOfDay, std::string& text) {
  if (msOfDay < 0 || msOfDay >= kMsPerDay) return false;
  int h = 0, n = 0, s = 0, z = 0;
  DecodeTime(msOfDay, h, n, s, z);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d", h, n, s, z);
  text = buffer;
  return true;
}

bool FormatDateTimeText(double msecs, std::string& text) {
  if (!std::isfinite(msecs) || std::fabs(msecs) > kMaxWholeMsecs || std::trunc(msecs) != msecs) return false;
  const auto whole = static_cast<int64_t>(msecs);
  if (whole < kMsPerDay) return false;  // before day 1
  std::string date, time;
  if (!FormatDateText(static_cast<int32_t>(whole / kMsPerDay), date)) return false;
  FormatTimeText(static_cast<int32_t>(whole % kMsPerDay), time);
  text = date + "T" + time;
  return true;
}

bool ParseDateText(std::string_view text, int32_t& dayNumber) {
  int y = 0, m = 0, d = 0;
  return text.size() == 10 && text[4] == '-' && text[7] == '-' && Digits(text, 0, 4, y) &&
         Digits(text, 5, 2, m) && Digits(text, 8, 2, d) && TryEncodeDate(y, m, d, dayNumber);
}

bool ParseTimeText(std::string_view text, int32_t& msOfDay) {
  int h = 0, n = 0, s = 0, z = 0;
  return text.size() == 12 && text[2] == ':' && text[5] == ':' && text[8] == '.' && Digits(text, 0, 2, h) &&
         Digits(text, 3, 2, n) && Digits(text, 6, 2, s) && Digits(text, 9, 3, z) &&
         TryEncodeTime(h, n, s, z, msOfDay);
}

bool ParseDateTimeText(std::string_view text, double& msecs) {
  int32_t day = 0, ms = 0;
  if (text.size() != 23 || text[10] != 'T' || !ParseDateText(text.substr(0, 10), day) ||
      !ParseTimeText(text.substr(11), ms))
    return false;
  msecs = static_cast<double>(day) * kMsPerDay + ms;
  return true;
}

void AppendFieldJson(std::string& out, const uint8_t* data, const TKerbaField& field) {
  const uint8_t* slot = data + field.Offset;
  if (IsSlotEmpty(slot, field)) {
    out += "null";
    return;
  }
  std::string text;
  switch (field.Kind) {
    case K::SmallInt: AppendJsonInteger(out, LoadSlot<int16_t>(slot)); return;
    case K::Integer:
    case K::AutoInc: AppendJsonInteger(out, LoadSlot<int32_t>(slot)); return;
    case K::Int64: AppendJsonInteger(out, LoadSlot<int64_t>(slot)); return;
    case K::Boolean: out += "true"; return;  // false is the empty slot
    case K::Double:
    case K::Currency: AppendJsonDouble(out, LoadSlot<double>(slot)); return;
    case K::Date: {
      const auto day = LoadSlot<int32_t>(slot);
      AppendDateLike(out, FormatDateText(day, text), text, day);
      return;
    }
    case K::Time: {
      const auto ms = LoadSlot<int32_t>(slot);
      AppendDateLike(out, FormatTimeText(ms, text), text, ms);
      return;
    }
    case K::DateTime: {
      const auto msecs = LoadSlot<double>(slot);
      AppendDateLike(out, FormatDateTimeText(msecs, text), text, msecs);
      return;
    }
    case K::SmallStr: AppendText(out, SmallStrText(slot, field)); return;
    case K::String: AppendText(out, SlotText(slot)); return;
    case K::BLOB:
    case K::Memo:
    case K::FmtMemo:
    case K::Graphic: AppendBlob(out, slot, field); return;
    case K::Unknown: break;
  }
  out += "null";
}

bool StoreFieldJson(uint8_t* data, const TKerbaField& field, const TJsonValue& value,
                    std::string& error, bool& lossy) {
  uint8_t* slot = data + field.Offset;
  if (value.IsNull()) return true;
  int64_t n = 0;
  double d = 0;
  std::string text;
  switch (field.Kind) {
    case K::SmallInt:
      if (!IntegerInRange(value, INT16_MIN, INT16_MAX, n, error)) return false;
      StoreSlot<int16_t>(slot, static_cast<int16_t>(n));
      return true;
    case K::Integer:
    case K::AutoInc:
      if (!IntegerInRange(value, INT32_MIN, INT32_MAX, n, error)) return false;
      StoreSlot<int32_t>(slot, static_cast<int32_t>(n));
      return true;
    case K::Int64:
      if (!IntegerInRange(value, INT64_MIN, INT64_MAX, n, error)) return false;
      StoreSlot<int64_t>(slot, n);
      return true;
    case K::Boolean:
      if (!value.IsBoolean()) return Mismatch(value, "true or false", error);
      StoreSlot<int16_t>(slot, value.Boolean() ? -1 : 0);  // the engine writes -1 for true
      return true;
    case K::Double:
    case K::Currency:
      if (!Double(value, d, error)) return false;
      StoreSlot<double>(slot, d);
      return true;
    case K::Date: return StoreDayOrTime(slot, value, ParseDateText, "a date \"YYYY-MM-DD\"", error);
    case K::Time: return StoreDayOrTime(slot, value, ParseTimeText, "a time \"HH:MM:SS.mmm\"", error);
    case K::DateTime: return StoreDateTime(slot, value, error);
    case K::SmallStr:
      if (!TableText(value, false, text, error, lossy)) return false;
      if (text.size() > static_cast<size_t>(field.Size)) return TooLong(text.size(), field.Size, error);
      std::memcpy(slot, text.data(), text.size());
      return true;
    case K::String:
      if (!TableText(value, false, text, error, lossy)) return false;
      if (text.size() > static_cast<size_t>(kMaxStringLength)) return TooLong(text.size(), kMaxStringLength, error);
      SetSlotText(slot, text);
      return true;
    case K::BLOB:
    case K::Memo:
    case K::FmtMemo:
    case K::Graphic: return StoreBlob(slot, field, value, error, lossy);
    case K::Unknown: break;
  }
  error = "a field of unknown kind holds no value";
  return false;
}

}  // namespace kerba::tool
