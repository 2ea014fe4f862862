// Locale formats for number, date and time texts.
//
// Every conversion between a value and its text goes through one TFormatSettings
// value: the process-wide one (FormatSettings()), taken from the user's locale at
// start with a fixed fallback, or one given explicitly. Tests set it explicitly.
// Texts are code page 1251 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "DateTime.h"

namespace kerba {

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '.';
  char TimeSeparator = ':';
  // Patterns in the framework's notation: d dd m mm yy yyyy, h hh n nn s ss z zzz;
  // "/" and ":" stand for the date and time separators.
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongTimeFormat = "hh:nn:ss";
  std::string ShortTimeFormat = "hh:nn";

  // The fixed fallback: "." decimals, dd.mm.yyyy dates, hh:nn:ss times.
  static TFormatSettings Default();
  // From the user's locale (LC_NUMERIC, LC_TIME), the fallback where it says nothing.
  static TFormatSettings FromLocale();
};

// The process-wide settings; change them only at start or in tests.
TFormatSettings& FormatSettings();

// Integer syntax: optional spaces, an optional sign, decimal digits or hexadecimal
// digits after "$", "x", "X", "0x" or "0X"; nothing may follow; the value must fit.
bool TryStrToInt(std::string_view text, int32_t& value);
bool TryStrToInt64(std::string_view text, int64_t& value);
// A floating-point number with the settings' decimal separator (blanks around allowed).
bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& fs = FormatSettings());
// A date in the short date format's order (day, month, year positions; 2-digit years
// within 50 years of now), stored as a day number.
bool TryStrToDate(std::string_view text, int32_t& dayNumber, const TFormatSettings& fs = FormatSettings());
// A time of day "h:n[:s[.z]]" with the time separator, stored as milliseconds.
bool TryStrToTime(std::string_view text, int32_t& msOfDay, const TFormatSettings& fs = FormatSettings());
// A date, optionally followed by a blank (or a "T") and a time.
bool TryStrToDateTime(std::string_view text, TTimeStamp& stamp, const TFormatSettings& fs = FormatSettings());

// Shortest text that reads back to the same double, with the decimal separator.
std::string FloatToStr(double value, const TFormatSettings& fs = FormatSettings());
std::string IntToStr(int64_t value);
std::string FormatDate(int32_t dayNumber, const TFormatSettings& fs = FormatSettings());
std::string FormatTime(int32_t msOfDay, const TFormatSettings& fs = FormatSettings());
// Date, then the time when it is not midnight.
std::string FormatDateTime(const TTimeStamp& stamp, const TFormatSettings& fs = FormatSettings());
// Format with an explicit pattern (the notation above, plus "am/pm" not supported).
std::string FormatDateTimePattern(std::string_view pattern, const TTimeStamp& stamp,
                                  const TFormatSettings& fs = FormatSettings());

}  // namespace kerba
