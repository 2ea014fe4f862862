#include "Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace kerba::tool {
namespace {

TEST(JsonTest, ParsesEveryKindOfValue) {
  TJsonValue v;
  std::string error;
  ASSERT_TRUE(ParseJson(R"( {"a": [1, -2.5e3, true, false, null], "b": {"c": "d"}, "": 0} )", v, error)) << error;
  ASSERT_TRUE(v.IsObject());
  ASSERT_EQ(v.Members().size(), 3u);
  const TJsonValue& a = *v.Find("a");
  ASSERT_EQ(a.Items().size(), 5u);
  EXPECT_EQ(a.Items()[0].Text(), "1");
  EXPECT_EQ(a.Items()[1].Text(), "-2.5e3");
  EXPECT_TRUE(a.Items()[2].Boolean());
  EXPECT_FALSE(a.Items()[3].Boolean());
  EXPECT_TRUE(a.Items()[4].IsNull());
  EXPECT_EQ(v.Find("b")->Find("c")->Text(), "d");
  EXPECT_EQ(v.Find("")->Text(), "0");
  EXPECT_EQ(v.Find("zz"), nullptr);
}

TEST(JsonTest, DecodesEscapesAndSurrogatePairs) {
  TJsonValue v;
  std::string error;
  ASSERT_TRUE(ParseJson(R"("q\"b\\s\/\b\f\n\r\t\u0000\u0416\uD83D\uDE00Ж")", v, error)) << error;
  EXPECT_EQ(v.Text(), std::string("q\"b\\s/\b\f\n\r\t") + std::string(1, '\0') +
                          "\xD0\x96\xF0\x9F\x98\x80\xD0\x96");
}

TEST(JsonTest, KeepsMemberOrderAndDuplicates) {
  TJsonValue v;
  std::string error;
  ASSERT_TRUE(ParseJson(R"({"z": 1, "a": 2, "z": 3})", v, error));
  ASSERT_EQ(v.Members().size(), 3u);
  EXPECT_EQ(v.Members()[0].first, "z");
  EXPECT_EQ(v.Members()[1].first, "a");
  EXPECT_EQ(v.Find("z")->Text(), "1");
}

TEST(JsonTest, RejectsMalformedTexts) {
  const char* const bad[] = {
      "",          "  ",         "[1,]",        "{\"a\":1,}",   "{a:1}",        "[1 2]",
      "01",        "1.",         ".5",          "+1",           "1e",           "-",
      "tru",       "nul",        "\"abc",       "\"\\x\"",      "\"\\u12\"",    "\"\\uD800\"",
      "\"\\uDC00\"", "\"\\uD800\\u0041\"", "\"a\nb\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"",
      "\"\xF4\x90\x80\x80\"", "\"\xE2\x82\"", "\"\xFF\"", "[1] x", "{\"a\" 1}", "NaN", "Infinity",
  };
  for (const char* text : bad) {
    TJsonValue v;
    std::string error;
    EXPECT_FALSE(ParseJson(text, v, error)) << "accepted: " << text;
    EXPECT_NE(error.find("column"), std::string::npos) << text;
  }
}

TEST(JsonTest, LimitsNestingDepth) {
  TJsonValue v;
  std::string error;
  EXPECT_TRUE(ParseJson(std::string(100, '[') + std::string(100, ']'), v, error));
  EXPECT_FALSE(ParseJson(std::string(100000, '['), v, error));
  EXPECT_NE(error.find("deep"), std::string::npos);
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
    TJsonValue v;
    std::string error;
    ASSERT_TRUE(ParseJson(text, v, error)) << text << ": " << error;
    double back = 0;
    ASSERT_TRUE(JsonNumberToDouble(v.Text(), back)) << text;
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
  TJsonValue v;
  std::string error;
  ASSERT_TRUE(ParseJson(out, v, error));
  EXPECT_EQ(v.Text(), std::string("a\"\\/\n\t\x01\x1F\x7F") + std::string(1, '\0') + "Ж");
}

}  // namespace
}  // namespace kerba::tool
