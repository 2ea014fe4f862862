/*
 * Turns a field's slot in a record image into the text that LIKE matches. ValueTextView switches
 * on the field's kind. For SmallStr, String, Memo and FmtMemo it returns a view straight into the
 * record. For numbers, booleans, dates and times it builds the text in the caller's scratch string
 * and returns a view of that. AppendFloat and AppendDateTime handle doubles and DateTime values,
 * and ValueToText copies the view into a string of its own.
 */
#include "query/KerbaFieldText.h"

#include <charconv>
#include <cmath>

#include "platform/DateTime.h"
#include "storage/KerbaRecord.h"

namespace kerba {

namespace {

// A double with at most six decimals, rounded, without trailing zeros or
// thousands separators, at least one digit before the separator.
void AppendFloat(std::string& out, double value, const TFormatSettings& fs) {
  char buffer[400];
  // Fixed notation with exactly six decimals: 2.5 becomes "2.500000" and the trimming below makes
  // it "2.5". If the conversion fails, out is left as it was.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return;
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  const size_t point = text.find('.');
  if (point != std::string_view::npos) {
    size_t end = text.size();
    while (end > point + 1 && text[end - 1] == '0') --end;
    // Zeros go first, then a point with nothing after it: "3.000000" becomes "3", and "0.100000"
    // becomes "0.1".
    if (end == point + 1) end = point;
    text = text.substr(0, end);
  }
  // A value that rounds to nothing is written without a sign.
  if (text == "-0") text = "0";
  const size_t start = out.size();
  out.append(text);
  // point still indexes the separator, since trimming only shortened the end. When the whole
  // fraction was cut, point equals the text's length and no separator is written.
  if (point != std::string_view::npos && point < text.size()) out[start + point] = fs.DecimalSeparator;
}

void AppendDateTime(std::string& out, double msecs, const TFormatSettings& fs) {
  // Day number 0 and anything that is no day of the calendar have no text.
  if (!std::isfinite(msecs)) return;
  const double rounded = std::round(msecs);
  // Rounding to whole milliseconds comes before the range test, so the bounds apply to the rounded
  // value.
  if (rounded < kMsPerDay || rounded >= 3652060.0 * kMsPerDay) return;
  const TTimeStamp stamp = MSecsToTimeStamp(rounded);
  int y, m, d;
  if (!DecodeDate(stamp.Date, y, m, d)) return;
  out += FormatDateTime(stamp, fs);
}

}  // namespace

std::string_view ValueTextView(const TKerbaField& field, const uint8_t* data, std::string& scratch,
                               const TFormatSettings& fs) {
  // slot is this field's bytes within the record. scratch is cleared first so that no kind returns
  // an earlier call's text.
  const uint8_t* slot = data + field.Offset;
  scratch.clear();
  switch (field.Kind) {
    case TKerbaFieldKind::SmallStr:
      return SmallStrText(slot, field);
    case TKerbaFieldKind::String:
      return SlotText(slot);
    case TKerbaFieldKind::Memo:
    case TKerbaFieldKind::FmtMemo: {
      const uint8_t* block = SlotPointer(slot);
      const int32_t length = SlotBlobLength(slot);
      // A missing block or a length of zero or less gives the empty view.
      if (block == nullptr || length <= 0) return {};
      return std::string_view(reinterpret_cast<const char*>(block), static_cast<size_t>(length));
    }
    case TKerbaFieldKind::SmallInt:
      scratch = IntToStr(LoadSlot<int16_t>(slot));
      break;
    case TKerbaFieldKind::Integer:
    case TKerbaFieldKind::AutoInc:
      scratch = IntToStr(LoadSlot<int32_t>(slot));
      break;
    case TKerbaFieldKind::Int64:
      scratch = IntToStr(LoadSlot<int64_t>(slot));
      break;
    case TKerbaFieldKind::Boolean:
      // Any nonzero 16-bit value reads as "Yes".
      scratch = LoadSlot<int16_t>(slot) != 0 ? "Yes" : "No";
      break;
    case TKerbaFieldKind::Double:
    case TKerbaFieldKind::Currency:
      AppendFloat(scratch, LoadSlot<double>(slot), fs);
      break;
    case TKerbaFieldKind::Date: {
      const int32_t day = LoadSlot<int32_t>(slot);
      int y, m, d;
      // A day of zero or less, or one that does not decode, leaves scratch empty.
      if (day > 0 && DecodeDate(day, y, m, d)) scratch = FormatDate(day, fs);
      break;
    }
    case TKerbaFieldKind::Time: {
      const int32_t ms = LoadSlot<int32_t>(slot);
      // A time of zero or less leaves scratch empty.
      if (ms > 0) scratch = FormatTime(ms, fs);
      break;
    }
    case TKerbaFieldKind::DateTime:
      AppendDateTime(scratch, LoadSlot<double>(slot), fs);
      break;
    case TKerbaFieldKind::Unknown:
    case TKerbaFieldKind::BLOB:
    case TKerbaFieldKind::Graphic:
      scratch = "Not Found";
      break;
  }
  return scratch;
}

std::string ValueToText(const TKerbaField& field, const uint8_t* data, const TFormatSettings& fs) {
  std::string scratch;
  // The view is copied before the local scratch it may point into goes away.
  return std::string(ValueTextView(field, data, scratch, fs));
}

}  // namespace kerba
