// Calendar arithmetic and the engine's date and time encodings.
//
// A date is a day number with 1 January of year 1 (proleptic Gregorian) as day 1;
// a time is milliseconds since midnight; a date and time together are the day
// number times 86400000 plus the milliseconds, as a double. TDateTime is the
// framework's own value: days since 30 December 1899 with the time as fraction.
#pragma once

#include <cstdint>

namespace kerba {

using TDateTime = double;

constexpr int32_t kMsPerDay = 86400000;
// The day number of 30 December 1899, day 0 of TDateTime.
constexpr int32_t kDateDelta = 693594;

struct TTimeStamp {
  int32_t Time = 0;  // milliseconds since midnight
  int32_t Date = 0;  // day number, 1 January of year 1 is day 1
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// False when the parts do not form a date between 0001-01-01 and 9999-12-31.
bool TryEncodeDate(int year, int month, int day, int32_t& dayNumber);
// False when dayNumber lies outside 0001-01-01 .. 9999-12-31.
bool DecodeDate(int32_t dayNumber, int& year, int& month, int& day);
bool TryEncodeTime(int hour, int minute, int second, int ms, int32_t& msOfDay);
void DecodeTime(int32_t msOfDay, int& hour, int& minute, int& second, int& ms);

TTimeStamp DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(const TTimeStamp& stamp);
// The stored DateTime double (day * 86400000 + ms) and back.
double TimeStampToMSecs(const TTimeStamp& stamp);
TTimeStamp MSecsToTimeStamp(double msecs);

}  // namespace kerba
