#include "Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace kerba::tool {
namespace {

TEST(JsonTest, NumberTextsFollowTheJsonGrammar) {
  for (const char* good : {"0", "-0", "12", "-1.5", "1e999", "1E+2", "2.5e-3"}) EXPECT_TRUE(IsJsonNumber(good)) << good;
  for (const char* bad : {"", "-", "01", "1.", ".5", "+1", "1e", "1e+", "0x1", "1 ", "NaN", "Infinity"})
    EXPECT_FALSE(IsJsonNumber(bad)) << bad;
}

TEST(JsonTest, IntegersAreExactAndChecked) {
  int64_t n = 0;
  EXPECT_TRUE(JsonNumberToInt64("-9223372036854775808", n));
  EXPECT_EQ(n, std::numeric_limits<int64_t>::min());
  EXPECT_TRUE(JsonNumberToInt64("9223372036854775807", n));
  EXPECT_EQ(n, std::numeric_limits<int64_t>::max());
  EXPECT_FALSE(JsonNumberToInt64("9223372036854775808", n));
  EXPECT_FALSE(JsonNumberToInt64("1.0", n));
  EXPECT_FALSE(JsonNumberToInt64("1e2", n));
}

TEST(JsonTest, DoublesRoundTripThroughTheirText) {
  const double values[] = {0.1, -1234.5678, 1e300, 5e-324, std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(), 3.0, -0.0, 1.0 / 3.0,
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (double d : values) {
    std::string text;
    AppendJsonDouble(text, d);
    ASSERT_TRUE(IsJsonNumber(text)) << text;
    double back = 0;
    ASSERT_TRUE(JsonNumberToDouble(text, back)) << text;
    EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0) << text;
  }
  double d = 1;
  EXPECT_TRUE(JsonNumberToDouble("1e-400", d));
  EXPECT_EQ(d, 0.0);
  EXPECT_TRUE(JsonNumberToDouble("-0.00001e-400", d));
  EXPECT_TRUE(std::signbit(d));
  std::string text;
  AppendJsonDouble(text, std::nan(""));
  EXPECT_EQ(text, "null");
}

TEST(JsonTest, WritesStringsWithOnlyTheNeededEscapes) {
  std::string out;
  AppendJsonString(out, std::string("a\"\\/\n\t\x01\x1F\x7F") + std::string(1, '\0') + "Ж");
  EXPECT_EQ(out, "\"a\\\"\\\\/\\n\\t\\u0001\\u001f\x7F\\u0000Ж\"");
}

}  // namespace
}  // namespace kerba::tool
