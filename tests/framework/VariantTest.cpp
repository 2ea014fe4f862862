// TVariant: conversions between the variant types (a table of cases), their
// error texts, comparison with Null and Empty, and arrays.
#include <gtest/gtest.h>

#include <functional>

#include "Fixture.h"

namespace kerba::test {
namespace {

class VariantTest : public FrameworkTest {};

// Runs one conversion and returns its text, or "error: " plus the message when it throws
// EVariantError. Results and failures can then be compared as plain strings in one table.
std::string Try(const std::function<std::string()>& f) {
  try {
    return f();
  } catch (const EVariantError& e) {
    return std::string("error: ") + e.what();
  }
}

// Formats a double through FloatToStr, so expected values read as "2.5" or "1e+300".
std::string D(double d) { return FloatToStr(d); }

TEST_F(VariantTest, ConversionTable) {
  struct Case {
    TVariant value;
    // Each column holds the expected text of one conversion, either its result or its error as
    // produced by Try.
    std::string asString, asInteger, asDouble, asBoolean, asDate;
  };
  const std::string nullErr = "error: Could not convert variant of type (Null) into type (";
  const std::string strErr = "error: Could not convert variant of type (String) into type (";
  // Worth noting in the rows: Empty converts to zero, false and empty text, while Null refuses
  // every conversion. 2.5 rounds to 2 but 3.5 to 4. True converts to -1. Values too large for
  // Integer fail a range check. A six-hour time adds .25 to the date.
  const Case cases[] = {
      {TVariant(), "", "0", "0", "false", "0"},
      {Null(), nullErr + "String)", nullErr + "Integer)", nullErr + "Double)", nullErr + "Boolean)",
       nullErr + "Date)"},
      {TVariant(short{5}), "5", "5", "5", "true", "5"},
      {TVariant(-3), "-3", "-3", "-3", "true", "-3"},
      {TVariant(1099511627776LL), "1099511627776",
       "error: Range check error while converting variant of type (Int64) into type (Integer)", "1099511627776",
       "true", "1099511627776"},
      {TVariant(2.5), "2.5", "2", "2.5", "true", "2.5"},
      {TVariant(3.5), "3.5", "4", "3.5", "true", "3.5"},
      {TVariant(1e300), "1e+300",
       "error: Range check error while converting variant of type (Double) into type (Integer)", "1e+300", "true",
       "1e+300"},
      {TVariant::Currency(1.25), "1.25", "1", "1.25", "true", "1.25"},
      {TVariant::Date(36526.5), "01.01.2000 12:00:00", "36526", "36526.5", "true", "36526.5"},
      {TVariant::Date(36526), "01.01.2000", "36526", "36526", "true", "36526"},
      {TVariant(true), "True", "-1", "-1", "true", "-1"},
      {TVariant(false), "False", "0", "0", "false", "0"},
      {TVariant("12"), "12", "12", "12", "true", ""},
      {TVariant("1.5"), "1.5", "2", "1.5", "true", ""},
      {TVariant("abc"), "abc", strErr + "Integer)", strErr + "Double)", strErr + "Boolean)", strErr + "Date)"},
      {TVariant(""), "", strErr + "Integer)", strErr + "Double)", strErr + "Boolean)", strErr + "Date)"},
      {TVariant("TRUE"), "TRUE", strErr + "Integer)", strErr + "Double)", "true", strErr + "Date)"},
      {TVariant("02.03.2001"), "02.03.2001", strErr + "Integer)", strErr + "Double)", strErr + "Boolean)",
       "36952"},
      {TVariant("02.03.2001 06:00"), "02.03.2001 06:00", strErr + "Integer)", strErr + "Double)",
       strErr + "Boolean)", "36952.25"},
  };
  for (const Case& c : cases) {
    // The label names the type and the value's text, so a failing row can be identified in the
    // output.
    const std::string label = VarTypeAsText(c.value.VarType()) + " " + VarToStr(c.value.IsNull() ? TVariant() : c.value);
    EXPECT_EQ(Try([&] { return c.value.AsString(); }), c.asString) << label;
    EXPECT_EQ(Try([&] { return std::to_string(c.value.AsInteger()); }), c.asInteger) << label;
    EXPECT_EQ(Try([&] { return D(c.value.AsDouble()); }), c.asDouble) << label;
    EXPECT_EQ(Try([&] { return std::string(c.value.AsBoolean() ? "true" : "false"); }), c.asBoolean) << label;
    // (How a bare number reads as a date is the format settings' parser's matter.)
    if (!c.asDate.empty()) {
      EXPECT_EQ(Try([&] { return D(c.value.AsDate()); }), c.asDate) << label;
    }
  }
}

TEST_F(VariantTest, TypeNamesAndSmallerIntegers) {
  const std::pair<uint16_t, const char*> names[] = {
      {varEmpty, "Empty"},   {varNull, "Null"},   {varSmallint, "Smallint"}, {varInteger, "Integer"},
      {varDouble, "Double"}, {varCurrency, "Currency"}, {varDate, "Date"},  {varBoolean, "Boolean"},
      {varInt64, "Int64"},   {varString, "String"}, {varArray | varVariant, "Array Variant"},
  };
  // Array types combine varArray with the element type, and their name joins both, "Array
  // Variant".
  for (const auto& [type, name] : names) EXPECT_EQ(VarTypeAsText(type), name);
  EXPECT_EQ(TVariant(40000).AsType(varInteger).AsInteger(), 40000);
  // 40000 fits Integer but not Smallint, so AsSmallint throws a range check error naming both
  // types.
  EXPECT_EQ(Try([] { return std::to_string(TVariant(40000).AsSmallint()); }),
            "error: Range check error while converting variant of type (Integer) into type (Smallint)");
  EXPECT_EQ(TVariant("-7").AsSmallint(), -7);
  // Text converts to the wide Int64 as well, here a value beyond Integer.
  EXPECT_EQ(TVariant("123456789012").AsInt64(), 123456789012LL);
  EXPECT_EQ(TVariant(2.5).AsType(varString).AsString(), "2.5");
  EXPECT_EQ(TVariant(7).AsType(varCurrency).VarType(), varCurrency);
  EXPECT_THROW(Null().AsType(varInteger), EVariantTypeCastError);
  EXPECT_EQ(VarToStr(Null()), "");
}

TEST_F(VariantTest, TextFollowsTheFormatSettings) {
  // The decimal separator in the shared format settings drives both output and parsing. After the
  // change, "0.25" no longer parses.
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(TVariant(0.5).AsString(), "0,5");
  EXPECT_EQ(TVariant("0,25").AsDouble(), 0.25);
  EXPECT_THROW(TVariant("0.25").AsDouble(), EVariantTypeCastError);
}

TEST_F(VariantTest, NullEqualsOnlyNull) {
  EXPECT_TRUE(Null() == Null());
  // Empty, zero, empty text, false and date zero each differ from Null in both operand orders.
  for (const TVariant& v : {TVariant(), TVariant(0), TVariant(""), TVariant(false), TVariant::Date(0)}) {
    EXPECT_FALSE(Null() == v);
    EXPECT_FALSE(v == Null());
    EXPECT_TRUE(v != Null());
  }
  // In ordered comparison Null sorts below any value, even -1000, and text sorts above Null.
  EXPECT_EQ(VarCompareValue(Null(), TVariant(-1000)), vrLessThan);
  EXPECT_EQ(VarCompareValue(TVariant("a"), Null()), vrGreaterThan);
}

TEST_F(VariantTest, EqualityAcrossTypes) {
  EXPECT_TRUE(TVariant() == TVariant(""));  // Empty is the zero of the other side
  EXPECT_TRUE(TVariant() == TVariant(0));
  EXPECT_TRUE(TVariant() == TVariant());
  EXPECT_FALSE(TVariant() == TVariant("x"));
  EXPECT_TRUE(TVariant(1) == TVariant(1.0));
  EXPECT_TRUE(TVariant(short{1}) == TVariant(1LL));
  // Text and numbers compare as numbers, so "5" equals 5, and 5 equals "5.0".
  EXPECT_TRUE(TVariant("5") == TVariant(5));
  EXPECT_TRUE(TVariant(5) == TVariant("5.0"));
  EXPECT_TRUE(TVariant(true) == TVariant(-1));
  EXPECT_TRUE(TVariant(true) == TVariant("True"));
  // Text against text compares case-sensitively.
  EXPECT_FALSE(TVariant("abc") == TVariant("ABC"));
  EXPECT_TRUE(TVariant("") == TVariant(""));
  // A date compares with text parsed as a date through the format settings.
  EXPECT_TRUE(TVariant::Date(36526) == TVariant("01.01.2000"));
  // A text that is no number cannot be compared with a number.
  try {
    (void)(TVariant(5) == TVariant(""));
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_STREQ(e.what(), "Could not convert variant of type (String) into type (Double)");
  }
  EXPECT_EQ(VarCompareValue(TVariant(1), TVariant(2)), vrLessThan);
  EXPECT_EQ(VarCompareValue(TVariant("b"), TVariant("a")), vrGreaterThan);
  EXPECT_EQ(VarCompareValue(TVariant("\xC0"), TVariant("a")), vrGreaterThan);  // bytes compare unsigned
}

TEST_F(VariantTest, Arrays) {
  TVariant a = VarArrayOf({1, "two", Null()});
  EXPECT_TRUE(a.IsArray());
  EXPECT_EQ(a.VarType(), varArray | varVariant);
  EXPECT_EQ(a.ArrayLowBound(), 0);
  EXPECT_EQ(a.ArrayHighBound(), 2);
  EXPECT_EQ(a[1].AsString(), "two");
  EXPECT_TRUE(a[2].IsNull());
  try {
    (void)a[3];
    FAIL();
  } catch (const EVariantBadIndexError& e) {
    EXPECT_STREQ(e.what(), "Variant or safe array index out of bounds");
  }
  TVariant b = a;
  b[0] = 10;  // copies do not share their items
  EXPECT_EQ(a[0].AsInteger(), 1);
  EXPECT_EQ(b[0].AsInteger(), 10);
  EXPECT_TRUE(a == VarArrayOf({1, "two", Null()}));
  // Array equality compares item by item and needs equal length. A single value never equals an
  // array.
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(a == VarArrayOf({1, "two"}));
  EXPECT_FALSE(a == TVariant(1));
  EXPECT_EQ(Try([&] { return a.AsString(); }),
            "error: Could not convert variant of type (Array Variant) into type (String)");
  // A non-array value has no bounds, so asking for one throws EVariantError.
  EXPECT_THROW(TVariant(1).ArrayHighBound(), EVariantError);
}

}  // namespace
}  // namespace kerba::test
