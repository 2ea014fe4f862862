/*
 * Converts between the slots of a record and JSON values. AppendFieldJson reads a slot by its
 * field's kind and writes a JSON number, string, true, null or a {"base64": ...} object;
 * StoreFieldJson reads a simdjson value, checks its JSON type and range against the kind, writes
 * the slot and reports failures through error, marking lossy code-page conversions. Dates, times
 * and date-times go out as text when they have a calendar form and as their raw numbers otherwise,
 * and both forms are read back, so a dump reads back into the same slots. With a store given,
 * String and BLOB-kind values go through its SetSlotValue instead of the plain slot setters.
 */
#include "FieldJson.h"

#include <algorithm>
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

// Table texts are code page 1251 and JSON strings are UTF-8, so each text is converted before it
// is quoted.
void AppendText(std::string& out, std::string_view cp1251) { AppendJsonString(out, Cp1251ToUtf8(cp1251)); }

// Memo and FmtMemo are texts and go out as JSON strings; BLOB and Graphic go out as a base64
// object. A negative stored length is taken as no bytes.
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

// The raw number stands in when the value has no text form, so an out-of-calendar value still
// reads back unchanged.
void AppendDateLike(std::string& out, bool ok, const std::string& text, double number) {
  if (ok) AppendJsonString(out, text);
  else AppendJsonDouble(out, number);
}

void AppendDateLike(std::string& out, bool ok, const std::string& text, int32_t number) {
  if (ok) AppendJsonString(out, text);
  else AppendJsonInteger(out, number);
}

// Reads count decimal digits starting at at; any non-digit fails. Callers check the text's length
// first, since the indexes are not bounded here.
bool Digits(std::string_view text, size_t at, size_t count, int& value) {
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Always false, so callers can return it directly.
bool Mismatch(TJsonType type, const char* expected, std::string& error) {
  error = std::string("expected ") + expected + ", got " + JsonTypeName(type);
  return false;
}

bool Failed(simdjson::error_code code, std::string& error) {
  error = JsonErrorText(code);
  return false;
}

// get_int64 fails for fractions, exponents and values beyond int64; the number's own text then
// tells a malformed number from one out of range, so 40000 for a SmallInt gives "expected an
// integer from -32768 to 32767, got 40000".
bool IntegerInRange(TJsonValue& value, TJsonType type, int64_t low, int64_t high, int64_t& result,
                    std::string& error) {
  if (type != TJsonType::number) return Mismatch(type, "an integer", error);
  if (value.get_int64().get(result) != simdjson::SUCCESS || result < low || result > high) {
    const std::string_view text = JsonNumberText(value);
    if (!IsJsonNumber(text)) return Failed(simdjson::NUMBER_ERROR, error);
    error = "expected an integer from " + std::to_string(low) + " to " + std::to_string(high) + ", got " +
            std::string(text);
    return false;
  }
  return true;
}

bool Double(TJsonValue& value, TJsonType type, double& result, std::string& error) {
  if (type != TJsonType::number) return Mismatch(type, "a number", error);
  // A number JsonDouble cannot read is reported as a number error.
  return JsonDouble(value, result) || Failed(simdjson::NUMBER_ERROR, error);
}

bool String(TJsonValue& value, TJsonType type, std::string_view& text, std::string& error) {
  if (type != TJsonType::string) return Mismatch(type, "a string", error);
  if (const auto code = value.get_string().get(text)) return Failed(code, error);
  return true;
}

// A text of a text kind in code page 1251, valid until the next call; texts
// end at a zero byte in the table, so one inside the text cannot be kept.
bool TableText(TJsonValue& value, TJsonType type, bool zeroAllowed, std::string_view& text, std::string& error,
               bool& lossy) {
  std::string_view utf8;
  if (!String(value, type, utf8, error)) return false;
  // Most texts are plain ASCII, the same bytes in both code pages.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (static_cast<uint8_t>(c) & 0x80) == 0; })) {
    text = utf8;
  } else {
    static thread_local std::string converted;
    bool clean = true;
    converted = Utf8ToCp1251(utf8, &clean);
    // The value is still accepted; lossy only lets the caller warn afterwards.
    if (!clean) lossy = true;
    text = converted;
  }
  // Memo kinds pass zeroAllowed, their bytes carrying a length; SmallStr and String refuse a zero
  // byte.
  if (!zeroAllowed && text.find('\0') != std::string_view::npos) {
    error = "a text of this kind cannot hold the character U+0000";
    return false;
  }
  return true;
}

// Always false, with a message naming both lengths.
bool TooLong(size_t length, size_t limit, std::string& error) {
  error = "text of " + std::to_string(length) + " characters is longer than " + std::to_string(limit);
  return false;
}

// A date or a time: its text in the dump's format (parse reads it, expected
// names it), or its 32-bit native number.
bool StoreDayOrTime(uint8_t* slot, TJsonValue& value, TJsonType type, bool (*parse)(std::string_view, int32_t&),
                    const char* expected, std::string& error) {
  int32_t native = 0;
  // A string must be in the dump's text form; a number is taken as the native value and need only
  // fit 32 bits, matching the raw numbers AppendDateLike writes.
  if (type == TJsonType::string) {
    std::string_view text;
    if (!String(value, type, text, error)) return false;
    if (!parse(text, native)) {
      error = std::string("expected ") + expected + ", got \"" + std::string(text) + "\"";
      return false;
    }
  } else {
    int64_t n = 0;
    if (!IntegerInRange(value, type, INT32_MIN, INT32_MAX, n, error)) return false;
    native = static_cast<int32_t>(n);
  }
  StoreSlot<int32_t>(slot, native);
  return true;
}

bool StoreDateTime(uint8_t* slot, TJsonValue& value, TJsonType type, std::string& error) {
  double msecs = 0;
  // As for dates, a string must be the dump's form while any readable JSON number is stored as the
  // native millisecond count.
  if (type == TJsonType::string) {
    std::string_view text;
    if (!String(value, type, text, error)) return false;
    if (!ParseDateTimeText(text, msecs)) {
      error = "expected a date and time \"YYYY-MM-DDTHH:MM:SS.mmm\", got \"" + std::string(text) + "\"";
      return false;
    }
  } else if (!Double(value, type, msecs, error)) {
    return false;
  }
  StoreSlot<double>(slot, msecs);
  return true;
}

// {"base64": "..."} and nothing else.
bool Base64Member(TJsonValue& value, TJsonType type, std::string& bytes, std::string& error) {
  const char* const expected = "{\"base64\": \"...\"}";
  if (type != TJsonType::object) return Mismatch(type, expected, error);
  simdjson::ondemand::object object;
  if (const auto code = value.get_object().get(object)) return Failed(code, error);
  bool found = false;
  // A second member, another key or a non-string value all give the same "another object" message,
  // and the first such member ends the loop.
  for (auto member : object) {
    simdjson::ondemand::field field;
    if (const auto code = std::move(member).get(field)) return Failed(code, error);
    std::string_view key;
    if (const auto code = field.unescaped_key().get(key)) return Failed(code, error);
    TJsonValue text = field.value();
    TJsonType textType;
    if (const auto code = text.type().get(textType)) return Failed(code, error);
    std::string_view base64;
    if (found || key != "base64" || !String(text, textType, base64, error)) {
      error = std::string("expected ") + expected + ", got another object";
      return false;
    }
    if (!Base64Decode(base64, bytes)) {
      error = "invalid base64 text";
      return false;
    }
    found = true;
  }
  // An empty object stores nothing and fails.
  if (!found) error = std::string("expected ") + expected + ", got an empty object";
  return found;
}

bool StoreBlob(uint8_t* slot, const TKerbaField& field, TJsonValue& value, TJsonType type, std::string& error,
               bool& lossy, TKerbaCursor* store) {
  std::string decoded;
  std::string_view bytes;
  if (field.Kind == K::Memo || field.Kind == K::FmtMemo) {
    if (!TableText(value, type, true, bytes, error, lossy)) return false;
  } else if (!Base64Member(value, type, decoded, error)) {
    return false;
  } else {
    bytes = decoded;
  }
  // The limit applies after decoding and conversion, so it counts stored bytes rather than JSON
  // characters.
  if (bytes.size() > static_cast<size_t>(kMaxBlobLength)) {
    error = "value of " + std::to_string(bytes.size()) + " bytes is longer than " + std::to_string(kMaxBlobLength);
    return false;
  }
  if (store != nullptr)
    store->SetSlotValue(slot, field, bytes);
  else
    SetSlotBlob(slot, bytes.data(), static_cast<int32_t>(bytes.size()));
  return true;
}

}  // namespace

// DecodeDate refuses day numbers with no calendar date, and the caller then writes the raw number.
bool FormatDateText(int32_t dayNumber, std::string& text) {
  int y = 0, m = 0, d = 0;
  if (!DecodeDate(dayNumber, y, m, d)) return false;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
  text = buffer;
  return true;
}

bool FormatTimeText(int32_t msOfDay, std::string& text) {
  // Only 0 to one day less a millisecond is a time of day; 45000000 gives "12:30:00.000".
  if (msOfDay < 0 || msOfDay >= kMsPerDay) return false;
  int h = 0, n = 0, s = 0, z = 0;
  DecodeTime(msOfDay, h, n, s, z);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d", h, n, s, z);
  text = buffer;
  return true;
}

bool FormatDateTimeText(double msecs, std::string& text) {
  // Only finite whole milliseconds up to 9e15 in magnitude get text; a fraction of a millisecond
  // would be lost by the text form, so such values go out as numbers.
  if (!std::isfinite(msecs) || std::fabs(msecs) > kMaxWholeMsecs || std::trunc(msecs) != msecs) return false;
  const auto whole = static_cast<int64_t>(msecs);
  if (whole < kMsPerDay) return false;  // before day 1
  std::string date, time;
  // The value splits into a day and a remainder: 3 days plus 45000000 ms gives day 3 and
  // "12:30:00.000". The remainder is always within a day, so the time formatting cannot fail.
  if (!FormatDateText(static_cast<int32_t>(whole / kMsPerDay), date)) return false;
  FormatTimeText(static_cast<int32_t>(whole % kMsPerDay), time);
  text = date + "T" + time;
  return true;
}

// Exactly "YYYY-MM-DD", ten characters; TryEncodeDate then decides whether the numbers form a
// date.
bool ParseDateText(std::string_view text, int32_t& dayNumber) {
  int y = 0, m = 0, d = 0;
  return text.size() == 10 && text[4] == '-' && text[7] == '-' && Digits(text, 0, 4, y) &&
         Digits(text, 5, 2, m) && Digits(text, 8, 2, d) && TryEncodeDate(y, m, d, dayNumber);
}

// Exactly "HH:MM:SS.mmm", twelve characters; shorter forms such as "12:30" are refused.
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
  // The inverse of FormatDateTimeText: day 3 with 45000000 ms becomes three days' milliseconds
  // plus 45000000.
  msecs = static_cast<double>(day) * kMsPerDay + ms;
  return true;
}

void AppendFieldJson(std::string& out, const uint8_t* data, const TKerbaField& field) {
  const uint8_t* slot = data + field.Offset;
  // An empty slot gives null whatever the kind, before any kind-specific reading.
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
    // A field of unknown kind falls through to null.
    case K::Unknown: break;
  }
  out += "null";
}

bool StoreFieldJson(uint8_t* data, const TKerbaField& field, TJsonValue& value, std::string& error,
                    bool& lossy, TKerbaCursor* store) {
  uint8_t* slot = data + field.Offset;
  TJsonType type;
  if (const auto code = value.type().get(type)) return Failed(code, error);
  // Null leaves the slot as it is; is_null only confirms the atom really is null, so a malformed
  // atom is still an error.
  if (type == TJsonType::null) {
    bool null = false;
    if (value.is_null().get(null) != simdjson::SUCCESS || !null) return Failed(simdjson::N_ATOM_ERROR, error);
    return true;
  }
  int64_t n = 0;
  double d = 0;
  std::string_view text;
  // Each integer kind takes only its own range: SmallInt -32768 to 32767, Integer and AutoInc the
  // 32-bit range.
  switch (field.Kind) {
    case K::SmallInt:
      if (!IntegerInRange(value, type, INT16_MIN, INT16_MAX, n, error)) return false;
      StoreSlot<int16_t>(slot, static_cast<int16_t>(n));
      return true;
    case K::Integer:
    case K::AutoInc:
      if (!IntegerInRange(value, type, INT32_MIN, INT32_MAX, n, error)) return false;
      StoreSlot<int32_t>(slot, static_cast<int32_t>(n));
      return true;
    case K::Int64:
      if (!IntegerInRange(value, type, INT64_MIN, INT64_MAX, n, error)) return false;
      StoreSlot<int64_t>(slot, n);
      return true;
    case K::Boolean: {
      bool flag = false;
      if (type != TJsonType::boolean) return Mismatch(type, "true or false", error);
      if (const auto code = value.get_bool().get(flag)) return Failed(code, error);
      StoreSlot<int16_t>(slot, flag ? -1 : 0);  // the engine writes -1 for true
      return true;
    }
    case K::Double:
    case K::Currency:
      if (!Double(value, type, d, error)) return false;
      StoreSlot<double>(slot, d);
      return true;
    case K::Date: return StoreDayOrTime(slot, value, type, ParseDateText, "a date \"YYYY-MM-DD\"", error);
    case K::Time: return StoreDayOrTime(slot, value, type, ParseTimeText, "a time \"HH:MM:SS.mmm\"", error);
    case K::DateTime: return StoreDateTime(slot, value, type, error);
    case K::SmallStr:
      if (!TableText(value, type, false, text, error, lossy)) return false;
      // The length is counted in code-page bytes after conversion, so a Cyrillic letter counts as
      // one, not as its two UTF-8 bytes.
      if (text.size() > static_cast<size_t>(field.Size)) return TooLong(text.size(), field.Size, error);
      std::memcpy(slot, text.data(), text.size());
      return true;
    case K::String:
      if (!TableText(value, type, false, text, error, lossy)) return false;
      if (text.size() > static_cast<size_t>(kMaxStringLength)) return TooLong(text.size(), kMaxStringLength, error);
      // With a store the text goes through the store's SetSlotValue; without one the slot is set
      // directly.
      if (store != nullptr)
        store->SetSlotValue(slot, field, text);
      else
        SetSlotText(slot, text);
      return true;
    case K::BLOB:
    case K::Memo:
    case K::FmtMemo:
    case K::Graphic: return StoreBlob(slot, field, value, type, error, lossy, store);
    case K::Unknown: break;
  }
  // A field of unknown kind refuses every value but null.
  error = "a field of unknown kind holds no value";
  return false;
}

}  // namespace kerba::tool
