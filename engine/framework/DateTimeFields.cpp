/*
 * Reads and writes the three date and time field kinds through one class whose DataType picks the
 * native layout. GetTimeStamp turns whichever value is stored into a TTimeStamp, and every reader
 * (AsDateTime, AsVariant, AsString, DisplayText) goes through it. The writers check and convert
 * the incoming TDateTime or text into the kind's layout before SetData. Date and time kinds store
 * one int32, the date-and-time kind a double of milliseconds.
 */
#include "DateTimeFields.h"

#include <cmath>

#include "DbConsts.h"
#include "DbErrors.h"
#include "platform/FormatSettings.h"

namespace kerba {

using namespace dbconsts;

namespace {

// TDateTime values that have a day number between 0001-01-01 and 9999-12-31.
constexpr double kMinDateTime = -693593.0;
constexpr double kMaxDateTime = 2958466.0;
// Milliseconds values whose day number fits 32 bits.
constexpr double kMaxMSecs = 2147483647.0 * kMsPerDay;

}  // namespace

TDateTimeField::TDateTimeField(TFieldType type) : TField(type) {}

// Eight bytes for the double of milliseconds, four for the int32 day number or milliseconds of a
// date or time field.
int TDateTimeField::DataSize() const { return DataType() == ftDateTime ? 8 : 4; }

bool TDateTimeField::GetTimeStamp(TTimeStamp& stamp) const {
  switch (DataType()) {
    case ftDate: {
      int32_t day = 0;
      if (!GetData(&day)) return false;
      // A date field has no time part, so its stamp is midnight of the stored day.
      stamp = TTimeStamp{0, day};
      return true;
    }
    case ftTime: {
      int32_t ms = 0;
      if (!GetData(&ms)) return false;
      // A time alone is a time on day 0 of TDateTime.
      stamp = TTimeStamp{ms, kDateDelta};
      return true;
    }
    default: {
      double msecs = 0;
      if (!GetData(&msecs)) return false;
      // A stored value outside any day number (only a damaged file holds one)
      // reads as day 0 rather than overflowing the conversion.
      if (!std::isfinite(msecs) || std::fabs(msecs) >= kMaxMSecs) msecs = 0;
      stamp = MSecsToTimeStamp(msecs);
      return true;
    }
  }
}

TDateTime TDateTimeField::AsDateTime() const {
  TTimeStamp stamp;
  // No value reads as 0, the TDateTime of 1899-12-30 at midnight, so a caller that must tell a
  // missing value apart checks IsNull first; AsFloat inherits the same 0.
  if (!GetTimeStamp(stamp)) return 0;
  return TimeStampToDateTime(stamp);
}

TVariant TDateTimeField::AsVariant() const {
  TTimeStamp stamp;
  // No value gives a Null variant rather than a date.
  if (!GetTimeStamp(stamp)) return TVariant::Null();
  return TVariant::Date(TimeStampToDateTime(stamp));
}

std::string TDateTimeField::FormatValue(const TTimeStamp& stamp, bool display) const {
  // A display pattern wins for every kind; AsString passes display false, so the text to edit
  // never uses DisplayFormat.
  if (display && !DisplayFormat().empty()) return FormatDateTimePattern(DisplayFormat(), stamp);
  switch (DataType()) {
    case ftDate: return FormatDate(stamp.Date);
    case ftTime: return FormatTime(stamp.Time);
    default: return FormatDateTime(stamp);
  }
}

std::string TDateTimeField::AsString() const {
  TTimeStamp stamp;
  return GetTimeStamp(stamp) ? FormatValue(stamp, false) : std::string();
}

std::string TDateTimeField::DisplayText() const {
  TTimeStamp stamp;
  return GetTimeStamp(stamp) ? FormatValue(stamp, true) : std::string();
}

void TDateTimeField::SetAsDateTime(TDateTime value) {
  // Rejects NaN, infinities and values outside years 1 to 9999 before any conversion; for example
  // 2958466.0, the upper bound itself, raises the invalid date-and-time message with the number as
  // FloatToStr writes it.
  if (!std::isfinite(value) || value < kMinDateTime || value >= kMaxDateTime)
    throw EConvertError(FormatMessage(SInvalidDateTime, {FloatToStr(value)}));
  const TTimeStamp stamp = DateTimeToTimeStamp(value);
  switch (DataType()) {
    case ftDate: SetData(&stamp.Date); break;
    case ftTime: SetData(&stamp.Time); break;
    default: {
      // The whole stamp becomes the double layout; for example TDateTime 1.5 is stored as noon of
      // the day after the day of TDateTime 0.
      const double msecs = TimeStampToMSecs(stamp);
      SetData(&msecs);
      break;
    }
  }
}

void TDateTimeField::SetAsString(const std::string& value) {
  if (value.empty()) {
    Clear();
    return;
  }
  switch (DataType()) {
    case ftDate: {
      int32_t day;
      if (!TryStrToDate(value, day)) throw EConvertError(FormatMessage(SInvalidDate, {value}));
      SetData(&day);
      break;
    }
    case ftTime: {
      int32_t ms;
      if (!TryStrToTime(value, ms)) throw EConvertError(FormatMessage(SInvalidTime, {value}));
      SetData(&ms);
      break;
    }
    default: {
      TTimeStamp stamp;
      if (!TryStrToDateTime(value, stamp)) throw EConvertError(FormatMessage(SInvalidDateTime, {value}));
      const double msecs = TimeStampToMSecs(stamp);
      SetData(&msecs);
      break;
    }
  }
}

// Null and Empty never reach here because SetAsVariant clears first; other variants go through
// AsDate, whose conversion errors propagate, and then through the same range check as
// SetAsDateTime.
void TDateTimeField::SetVarValue(const TVariant& value) { SetAsDateTime(value.AsDate()); }

}  // namespace kerba
