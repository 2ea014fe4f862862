/*
 * Turns key values into text that reads back exactly: dates get a four-digit year in the locale's
 * part order, and times keep their milliseconds. KeyValueText picks the parts by the store's field
 * kind, FieldKeyText by the framework field's data type, and everything else is AsString.
 */
#include "dataset/KeyValueText.h"

#include "framework/DateTimeFields.h"

namespace kerba {

namespace {

// "dd/mm/yyyy" in the order the short date format names the three parts.
std::string FourDigitYearPattern(const std::string& shortDateFormat) {
  std::string order;
  for (char c : shortDateFormat) {
    // Setting bit 0x20 lowercases ASCII letters, so "D" and "d" count as the same part.
    const char k = static_cast<char>(c | 0x20);
    if ((k == 'd' || k == 'm' || k == 'y') && order.find(k) == std::string::npos) order += k;
  }
  // Parts the format never names are added in day, month, year order.
  for (char k : {'d', 'm', 'y'})
    if (order.find(k) == std::string::npos) order += k;
  std::string pattern;
  // For "M/d/yy" the order is "mdy" and the pattern "mm/dd/yyyy".
  for (char k : order) {
    if (!pattern.empty()) pattern += '/';
    pattern += k == 'y' ? "yyyy" : std::string(2, k);
  }
  return pattern;
}

std::string StampText(const TTimeStamp& stamp, TFieldType type) {
  switch (type) {
    case ftDate: return ExactDateText(stamp.Date);
    case ftTime: return ExactTimeText(stamp.Time);
    // Any type other than date or time, ftDateTime included, gets both parts joined by a space.
    default: return ExactDateText(stamp.Date) + ' ' + ExactTimeText(stamp.Time);
  }
}

}  // namespace

std::string ExactDateText(int32_t dayNumber, const TFormatSettings& fs) {
  return FormatDateTimePattern(FourDigitYearPattern(fs.ShortDateFormat), TTimeStamp{0, dayNumber}, fs);
}

std::string ExactTimeText(int32_t msOfDay, const TFormatSettings& fs) {
  return FormatDateTimePattern("hh:nn:ss.zzz", TTimeStamp{msOfDay, 0}, fs);
}

std::string KeyValueText(const TVariant& value, TKerbaFieldKind kind) {
  if (value.VarType() == varDate) {
    const TTimeStamp stamp = DateTimeToTimeStamp(value.AsDate());
    switch (kind) {
      case TKerbaFieldKind::Date: return StampText(stamp, ftDate);
      case TKerbaFieldKind::Time: return StampText(stamp, ftTime);
      case TKerbaFieldKind::DateTime: return StampText(stamp, ftDateTime);
      default: break;
    }
  }
  return value.AsString();
}

std::string FieldKeyText(const TField& field) {
  if (const auto* dateTime = dynamic_cast<const TDateTimeField*>(&field)) {
    TTimeStamp stamp;
    return dateTime->GetTimeStamp(stamp) ? StampText(stamp, field.DataType()) : std::string();
  }
  return field.AsString();
}

}  // namespace kerba
