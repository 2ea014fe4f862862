/*
 * Checks that Windows date and time patterns are turned into TFormatSettings fields: the order of
 * day, month and year goes to ShortDateFormat with '/' standing for the separator, which goes to
 * DateSeparator, and "H" and "mm" for hours and minutes become "h" and "nn". Patterns with day or
 * month names, quoted text, no separator or a 12-hour clock are refused, and the settings then
 * stay as they were.
 */
#include "platform/WindowsPatterns.h"

#include <gtest/gtest.h>

namespace kerba {
namespace {

TEST(WindowsPatterns, DatePatternsInTheFrameworksNotation) {
  struct TCase {
    const char* pattern;
    bool ok;
    const char* format;
    char separator;
  };
  for (const TCase& c : {TCase{"dd.MM.yyyy", true, "dd/mm/yyyy", '.'}, TCase{"M/d/yyyy", true, "m/d/yyyy", '/'},
                         TCase{"yyyy-MM-dd", true, "yyyy/mm/dd", '-'}, TCase{"d.M.yy", true, "d/m/yy", '.'},
                         TCase{"dddd, d MMMM yyyy", false, "", 0}, TCase{"dd MMM yyyy", false, "", 0},
                         TCase{"yyyy'г.'", false, "", 0}, TCase{"ddMMyyyy", false, "", 0}}) {
    SCOPED_TRACE(c.pattern);
    TFormatSettings fs = TFormatSettings::Default();
    // The settings before the call, to show that a refused pattern changes neither field.
    const TFormatSettings before = fs;
    EXPECT_EQ(ReadWindowsDatePattern(c.pattern, fs), c.ok);
    EXPECT_EQ(fs.ShortDateFormat, c.ok ? std::string(c.format) : before.ShortDateFormat);
    EXPECT_EQ(fs.DateSeparator, c.ok ? c.separator : before.DateSeparator);
  }
  // The pattern read is the one dates are then read and written with.
  TFormatSettings fs = TFormatSettings::Default();
  ASSERT_TRUE(ReadWindowsDatePattern("dd.MM.yyyy", fs));
  int32_t day = 0;
  ASSERT_TRUE(TryStrToDate("31.12.2024", day, fs));
  EXPECT_EQ(FormatDate(day, fs), "31.12.2024");
}

TEST(WindowsPatterns, TimePatternsOfTheTwentyFourHourClock) {
  TFormatSettings fs = TFormatSettings::Default();
  ASSERT_TRUE(ReadWindowsTimePattern("H:mm:ss", fs));
  EXPECT_EQ(fs.LongTimeFormat, "h:nn:ss");
  EXPECT_EQ(fs.TimeSeparator, ':');
  ASSERT_TRUE(ReadWindowsTimePattern("HH.mm.ss", fs));
  EXPECT_EQ(fs.LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(fs.TimeSeparator, '.');
  EXPECT_FALSE(ReadWindowsTimePattern("h:mm:ss tt", fs));
  // After the refused 12-hour pattern, the format read by the previous call is still in place.
  EXPECT_EQ(fs.LongTimeFormat, "hh:nn:ss");
}

}  // namespace
}  // namespace kerba
