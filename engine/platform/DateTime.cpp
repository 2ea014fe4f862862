// Proleptic Gregorian calendar arithmetic on day numbers (1 January of year 1 is day 1).
#include "DateTime.h"

#include <cmath>

namespace kerba {
namespace {

// Days per month, the second row for leap years; indexed by IsLeapYear ? 1 : 0 and month - 1.
constexpr int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
constexpr int32_t kMaxDay = 3652059;  // 9999-12-31

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// month must lie in 1..12; TryEncodeDate range-checks it before calling.
int DaysInMonth(int year, int month) { return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1]; }

bool TryEncodeDate(int year, int month, int day, int32_t& dayNumber) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  const int leap = IsLeapYear(year) ? 1 : 0;
  int32_t d = day;
  for (int m = 1; m < month; ++m) d += kMonthDays[leap][m - 1];
  const int32_t y = year - 1;
  // Days of all earlier years plus the day of this year: for 2000-03-01, y = 1999 gives 729635 +
  // 499 - 19 + 4 = 730119, and d = 1 + 31 + 29 = 61, so the result is 730180.
  dayNumber = y * 365 + y / 4 - y / 100 + y / 400 + d;
  return true;
}

bool DecodeDate(int32_t dayNumber, int& year, int& month, int& day) {
  if (dayNumber < 1 || dayNumber > kMaxDay) {
    year = month = day = 0;
    return false;
  }
  // Days in 1, 4, 100 and 400 years; the day number is split into whole cycles of each, largest
  // first.
  constexpr int32_t D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
  int32_t t = dayNumber - 1;
  int32_t y = 1;
  y += (t / D400) * 400;
  t %= D400;
  int32_t i = t / D100, d = t % D100;
  // i reaches 4 only on the last day of a 400-year cycle (or, below, of a 4-year group); that day
  // is day 366 of the final leap year, so it is folded back into the previous block.
  if (i == 4) {
    --i;
    d += D100;
  }
  y += i * 100;
  i = d / D4;
  d %= D4;
  y += i * 4;
  i = d / D1;
  d %= D1;
  if (i == 4) {
    --i;
    d += D1;
  }
  y += i;
  const int leap = IsLeapYear(y) ? 1 : 0;
  int m = 1;
  // d is the 0-based day of the year: for 730180 the steps leave y = 2000 and d = 60, which passes
  // January and February to give 1 March.
  while (d >= kMonthDays[leap][m - 1]) {
    d -= kMonthDays[leap][m - 1];
    ++m;
  }
  year = y;
  month = m;
  day = d + 1;
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int ms, int32_t& msOfDay) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 || ms > 999)
    return false;
  msOfDay = ((hour * 60 + minute) * 60 + second) * 1000 + ms;
  return true;
}

void DecodeTime(int32_t msOfDay, int& hour, int& minute, int& second, int& ms) {
  ms = msOfDay % 1000;
  msOfDay /= 1000;
  second = msOfDay % 60;
  msOfDay /= 60;
  minute = msOfDay % 60;
  hour = msOfDay / 60;
}

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  // Rounded to whole milliseconds, then truncated toward zero, so a negative value keeps its time
  // as a positive offset: -1.25 gives Date kDateDelta - 1 and Time 21600000 (06:00).
  const double totalMs = std::round(value * kMsPerDay);
  TTimeStamp s;
  const double days = std::trunc(totalMs / kMsPerDay);
  s.Date = static_cast<int32_t>(days) + kDateDelta;
  s.Time = static_cast<int32_t>(std::fabs(totalMs - days * kMsPerDay));
  return s;
}

TDateTime TimeStampToDateTime(const TTimeStamp& stamp) {
  const double days = static_cast<double>(stamp.Date) - kDateDelta;
  const double frac = static_cast<double>(stamp.Time) / kMsPerDay;
  return days < 0 ? days - frac : days + frac;
}

double TimeStampToMSecs(const TTimeStamp& stamp) {
  return static_cast<double>(stamp.Date) * kMsPerDay + stamp.Time;
}

TTimeStamp MSecsToTimeStamp(double msecs) {
  TTimeStamp s;
  // floor keeps Time in 0..kMsPerDay - 1 for negative input; no kDateDelta, as this double counts
  // from day 0.
  const double days = std::floor(msecs / kMsPerDay);
  s.Date = static_cast<int32_t>(days);
  s.Time = static_cast<int32_t>(msecs - days * kMsPerDay);
  return s;
}

}  // namespace kerba
