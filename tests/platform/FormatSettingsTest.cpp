/*
 * Checks the calendar and number conversions and how TFormatSettings steers parsing and
 * formatting. Day numbers count from 1 on 1 January of year 1, with 30 December 1899 as
 * kDateDelta; a TTimeStamp holds such a day in Date and the milliseconds since midnight in Time.
 * Text is read with the separators and short date format of the settings passed, and a two-digit
 * or missing year is read against the clock set through SetClock, which the last test sets back to
 * nullptr.
 */
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"

namespace kerba {
namespace {

TEST(DateTime, DayNumbersAndTimeStamps) {
  int32_t d = 0;
  ASSERT_TRUE(TryEncodeDate(1899, 12, 30, d));
  EXPECT_EQ(d, kDateDelta);
  ASSERT_TRUE(TryEncodeDate(1, 1, 1, d));
  EXPECT_EQ(d, 1);
  // 2023 is no leap year, and years above 9999 are out of range.
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, d));
  EXPECT_FALSE(TryEncodeDate(10000, 1, 1, d));
  // Each day number must come back unchanged through DecodeDate and TryEncodeDate; 59, 60 and 61
  // lie around the end of February in year 1.
  for (int32_t day : {1, 59, 60, 61, 366, 693594, 730119, 3652059}) {
    int y, m, dd;
    ASSERT_TRUE(DecodeDate(day, y, m, dd));
    int32_t back = 0;
    ASSERT_TRUE(TryEncodeDate(y, m, dd, back));
    EXPECT_EQ(back, day);
  }
  int y, m, dd;
  // Day 0 comes before the first day, so it decodes to nothing.
  EXPECT_FALSE(DecodeDate(0, y, m, dd));
  // The whole part -1 gives Date kDateDelta - 1, and the fraction 0.25 of a day counts forward
  // from that day's midnight: 0.25 * 86400000 = 21600000 ms, 06:00.
  const TTimeStamp s = DateTimeToTimeStamp(-1.25);  // 29 December 1899, 06:00
  EXPECT_EQ(s.Date, kDateDelta - 1);
  EXPECT_EQ(s.Time, 6 * 3600 * 1000);
  EXPECT_DOUBLE_EQ(TimeStampToDateTime(s), -1.25);
}

TEST(FormatSettings, IntegerSyntax) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {{"12", true, 12},      {"  -7", true, -7},     {"+5", true, 5},        {"$1F", true, 31},
               {"0x10", true, 16},    {"X10", true, 16},      {"12a", false, 0},      {"", false, 0},
               {"2147483647", true, 2147483647}, {"2147483648", false, 0}, {"-2147483648", true, INT32_MIN},
               {"1 ", false, 0}};
  // Leading blanks and a sign are taken, "$", "0x" and "X" start hexadecimal ("$1F" is 31), but a
  // trailing blank fails; 2147483648 overflows while -2147483648 still fits.
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  int64_t big = 0;
  EXPECT_TRUE(TryStrToInt64("-9223372036854775808", big));
  EXPECT_EQ(big, INT64_MIN);
  EXPECT_FALSE(TryStrToInt64("9223372036854775808", big));
}

TEST(FormatSettings, DatesTimesAndFloatsFollowTheSettings) {
  TFormatSettings fs = TFormatSettings::Default();
  fs.DecimalSeparator = ',';
  double f = 0;
  EXPECT_TRUE(TryStrToFloat("3,25", f, fs));
  EXPECT_EQ(f, 3.25);
  // With ',' as the decimal separator, a '.' is not a separator at all.
  EXPECT_FALSE(TryStrToFloat("3.25", f, fs));
  EXPECT_EQ(FloatToStr(0.1, fs), "0,1");

  int32_t day = 0, expected = 0;
  ASSERT_TRUE(TryEncodeDate(2024, 2, 29, expected));
  // The default settings read dates as day, month and four-digit year separated by '.'.
  EXPECT_TRUE(TryStrToDate("29.02.2024", day, fs));
  EXPECT_EQ(day, expected);
  EXPECT_EQ(FormatDate(day, fs), "29.02.2024");
  EXPECT_FALSE(TryStrToDate("30.02.2024", day, fs));
  // In ShortDateFormat, '/' stands for DateSeparator, so "yyyy/mm/dd" with '-' reads "2024-02-29".
  fs.ShortDateFormat = "yyyy/mm/dd";
  fs.DateSeparator = '-';
  EXPECT_TRUE(TryStrToDate("2024-02-29", day, fs));
  EXPECT_EQ(day, expected);

  int32_t ms = 0;
  EXPECT_TRUE(TryStrToTime("13:05:09", ms, fs));
  EXPECT_EQ(ms, (13 * 3600 + 5 * 60 + 9) * 1000);
  // A one-digit hour and a missing seconds field are accepted; hour 25 is not.
  EXPECT_TRUE(TryStrToTime("1:05", ms, fs));
  EXPECT_FALSE(TryStrToTime("25:00", ms, fs));
  EXPECT_EQ(FormatTime((13 * 3600 + 5 * 60 + 9) * 1000, fs), "13:05:09");

  TTimeStamp stamp;
  EXPECT_TRUE(TryStrToDateTime("2024-02-29 10:00", stamp, fs));
  EXPECT_EQ(stamp.Date, expected);
  // 10 hours is 10 * 3600 * 1000 = 36000000 ms.
  EXPECT_EQ(stamp.Time, 36000000);
  EXPECT_EQ(FormatDateTime(stamp, fs), "2024-02-29 10:00:00");
}

TEST(FormatSettings, TwoDigitYearsStayNearTheClock) {
  TTimeStamp now;
  ASSERT_TRUE(TryEncodeDate(2026, 6, 1, now.Date));
  // The clock is fixed at 1 June 2026, so "30" is read as 2030 but "99" as 1999, and a date
  // without a year takes 2026.
  SetClock([&] { return TimeStampToDateTime(now); });
  TFormatSettings fs = TFormatSettings::Default();
  int32_t day = 0, expected = 0;
  EXPECT_TRUE(TryStrToDate("01.02.30", day, fs));
  TryEncodeDate(2030, 2, 1, expected);
  EXPECT_EQ(day, expected);
  EXPECT_TRUE(TryStrToDate("01.02.99", day, fs));
  TryEncodeDate(1999, 2, 1, expected);
  EXPECT_EQ(day, expected);
  EXPECT_TRUE(TryStrToDate("01.02", day, fs));
  TryEncodeDate(2026, 2, 1, expected);
  EXPECT_EQ(day, expected);
  // Restoring the system clock so that later tests do not see the fixed date.
  SetClock(nullptr);
}

}  // namespace
}  // namespace kerba
