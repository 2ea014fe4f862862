// FormatFloat patterns as display formats use them.
#include <gtest/gtest.h>

#include "framework/FormatFloat.h"

namespace kerba {
namespace {

TEST(FormatFloatTest, Patterns) {
  TFormatSettings fs = TFormatSettings::Default();
  fs.DecimalSeparator = '.';
  fs.ThousandSeparator = ',';
  struct Case {
    const char* pattern;
    double value;
    const char* text;
  } cases[] = {
      {"0.######", 2.5, "2.5"},
      {"0.######", 3, "3"},
      {"0.######", 1.0 / 3.0, "0.333333"},
      {"0.######", 0.0000004, "0"},
      {"0.######", -0.0000004, "0"},  // rounds to zero: no sign
      {"0.######", -1.25, "-1.25"},
      {"0.00", 1.005, "1.00"},  // the binary value is just below 1.005
      {"0.0", 0.25, "0.3"},     // halves round away from zero
      {"0.00", 2.675, "2.67"},
      {"#.##", 0.5, ".5"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0", -1234, "-1,234"},
      {"000", 7, "007"},
      {"0.0;(0.0)", -2.25, "(2.3)"},
      {"0;-0;\"zero\"", 0, "zero"},
      {"\"$\"0.00", 3.5, "$3.50"},
      {"0 \"kg\"", 12, "12 kg"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.value, fs), c.text) << c.pattern << " " << c.value;
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = ' ';
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, fs), "1 234,50");
}

}  // namespace
}  // namespace kerba
