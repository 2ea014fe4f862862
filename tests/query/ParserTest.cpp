/*
 * Tests the filter text parser in its two stages: Tokenize cuts a text into tokens under format
 * settings, and BuildConditions turns those tokens into a chain of conditions joined by AND. Each
 * helper makes a fresh parser with default settings in which only the decimal separator varies.
 * Build catches EKerbaQueryError from either stage and keeps the conditions made before it.
 * Describe writes tokens as "kind number:text", so one expected string checks the whole token
 * sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/KerbaParser.h"
#include "query/KerbaQueryErrors.h"

namespace kerba {
namespace {

// The error text of scanning text, or "" when it scans.
std::string ScanError(const std::string& text, char decimal = '.') {
  TFormatSettings fs = TFormatSettings::Default();
  // Only the decimal separator changes, because it decides whether "1,5" scans as one number or as
  // three tokens.
  fs.DecimalSeparator = decimal;
  TKerbaParser parser;
  try {
    parser.Tokenize(text, fs);
  } catch (const EKerbaQueryError& e) {
    return e.Message;
  }
  return "";
}

std::vector<TKerbaToken> Scan(const std::string& text, char decimal = '.') {
  TFormatSettings fs = TFormatSettings::Default();
  fs.DecimalSeparator = decimal;
  TKerbaParser parser;
  // No catch here: a scan that raises fails the test that called Scan.
  parser.Tokenize(text, fs);
  return parser.Tokens;
}

// "kind:text" of every token, separated by blanks.
std::string Describe(const std::vector<TKerbaToken>& tokens) {
  std::string out;
  for (const TKerbaToken& token : tokens) {
    if (!out.empty()) out += ' ';
    // The kind is printed as its number; the cases show 1 for identifiers, 2 for texts, 6 for
    // numbers, 13 for NULL, 20 for TRUE and 21 for FALSE.
    out += std::to_string(token.Kind) + ":" + token.Text;
  }
  return out;
}

struct TBuilt {
  TKerbaCFieldList conditions;
  // The result stays -1 when a stage raises, unlike the 0 that a complete chain returns.
  int result = -1;
  std::string error;
};

TBuilt Build(const std::string& text, char decimal = '.') {
  TFormatSettings fs = TFormatSettings::Default();
  fs.DecimalSeparator = decimal;
  TBuilt built;
  TKerbaParser parser;
  try {
    parser.Tokenize(text, fs);
    // Building starts at token 0; the returned index is 0 for a chain that runs to the end, or the
    // index of BY after GROUP BY.
    built.result = parser.BuildConditions(built.conditions, 0);
  } catch (const EKerbaQueryError& e) {
    built.error = e.Message;
  }
  return built;
}

TEST(ScannerTest, CutsTextsIntoTokens) {
  const struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"Name = 'Smith'", "1:Name 10:= 2:Smith"},
      {"  name like '%ov' and Year>=1990\r\n", "1:name 5:LIKE 2:%ov 9:AND 1:Year 10:>= 6:1990"},
      {"Year = -5", "1:Year 10:= 8:- 6:5"},
      {"D = 2005-01-01", "1:D 10:= 6:2005-01-01"},
      {"T.Name <> \"x\"\"y\"", "1:T 4:. 1:Name 10:<> 2:xy"},
      {"'it''s'", "2:its"},
      {"a*=b, c<=d / e + (f) * null true FALSE", "1:a 10:*= 1:b 3:, 1:c 10:<= 1:d 8:/ 1:e 8:+ 11:( 1:f 12:) 7:* 13:NULL 20:TRUE 21:FALSE"},
      {"select count(x.y) from T group by", "5:SELECT 14:COUNT 1:x 4:. 1:y 5:FROM 1:T 5:GROUP 5:BY"},
      {"sum (x)", "5:SUM 11:( 1:x 12:)"},
      {"Name = 'ab''", "1:Name 10:="},
      {"A = 1\0 garbage (", "1:A 10:= 6:1"},  // a zero character ends the text
  };
  // Each case text is turned into a std::string at its first zero, so the embedded zero case scans
  // only "A = 1"; the next check passes all 16 characters.
  for (const auto& c : cases) EXPECT_EQ(Describe(Scan(c.text)), c.tokens) << c.text;
  // The embedded zero above needs the text's full length.
  EXPECT_EQ(Describe(Scan(std::string("A = 1\0 ( garbage", 16))), "1:A 10:= 6:1");
  // An opening quote at the very end yields nothing and raises nothing.
  EXPECT_EQ(Describe(Scan("Name = '")), "1:Name 10:=");
  // The scan of "A = -" succeeds; a minus with no number after it is refused only when the
  // conditions are built.
  EXPECT_EQ(Build("A = -").error, "Error in comparison expression");
}

TEST(ScannerTest, NumbersTakeTheLocaleDecimalSeparator) {
  EXPECT_EQ(Describe(Scan("1,5", ',')), "6:1,5");
  // With '.' as the separator, the comma becomes its own token of kind 3 between two numbers.
  EXPECT_EQ(Describe(Scan("1,5", '.')), "6:1 3:, 6:5");
  EXPECT_EQ(Describe(Scan("1.5", '.')), "6:1.5");
}

TEST(ScannerTest, RefusesMalformedTextsWithTheirMessages) {
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"Name = 'Smith", "Unmatched quote"},
      {"Name = \"x'", "Unmatched quote"},
      {"Na!me = 1", "Invalid symbol in parameter/identificator/reserved word"},
      {"\xC8\xEC\xFF = 'x'", "Invalid symbol in parameter/identificator/reserved word"},
      {"A = 1; B", "Invalid symbol in parameter/identificator/reserved word"},
      {"$x = 1", "Parameter $x is not valid identifier"},
      {"a$ = 1", "Parameter a$ is not valid identifier"},
      {"Name LIKE('x')", "Unsupported function LIKE in query"},
      {"select(1)", "Unsupported function SELECT in query"},
      {"COUNT(*)", "Symbol * is not supported in aggregate function argument"},
      {"max(a+b)", "Symbol + is not supported in aggregate function argument"},
      {"(A = 1", "Unmatched parentheses"},
      {"A = 1)", "Unmatched parentheses"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanError(c.text), c.error) << c.text;
  // The same non-Latin bytes that are refused as an unquoted name scan without error once quoted.
  EXPECT_EQ(ScanError("'\xC8\xEC\xFF' = 'x'"), "");  // Cyrillic names are quoted
}

TEST(ScannerTest, KeepsTheTokensMadeBeforeAFailure) {
  TKerbaParser parser;
  EXPECT_THROW(parser.Tokenize("A = 1 and B! = 2"), EKerbaQueryError);
  // The scan stops at the bad symbol, but the tokens made up to B stay in Tokens.
  EXPECT_EQ(Describe(parser.Tokens), "1:A 10:= 6:1 9:AND 1:B");
}

TEST(BuilderTest, BuildsOneConditionPerComparison) {
  TBuilt one = Build("Name = 'Smith'");
  ASSERT_EQ(one.conditions.size(), 1u);
  const TKerbaCField& c = *one.conditions[0];
  EXPECT_EQ(c.LeftName, "Name");
  EXPECT_EQ(c.LeftKind, tkIdentifier);
  EXPECT_EQ(c.Operator, opEqual);
  EXPECT_EQ(c.RightOperand, "Smith");
  EXPECT_EQ(c.RightKind, tkText);
  // Building alone leaves Constant empty and Mask null; the ConditionTest cases show
  // PrepareConditions filling them.
  EXPECT_TRUE(c.Constant.empty());
  EXPECT_EQ(c.Mask, nullptr);
  EXPECT_EQ(one.result, 0);

  const struct {
    const char* text;
    TKerbaOperator op;
    const char* left;
    const char* right;
    TKerbaTokenKind kind;
  } cases[] = {
      {"Year = -5", opEqual, "Year", "-5", tkNumber},
      {"Year = - 5", opEqual, "Year", "-5", tkNumber},
      {"name LIKE '%ov'", opLike, "name", "%ov", tkText},
      {"'\xC8\xEC\xFF' > Cost", opGreater, "\xC8\xEC\xFF", "Cost", tkIdentifier},
      {"A < NULL", opLess, "A", "NULL", tkNull},
      {"A >= true", opGreaterEqual, "A", "TRUE", tkTrue},
      {"A <= False", opLessEqual, "A", "FALSE", tkFalse},
      {"A <> 1.5", opNotEqual, "A", "1.5", tkNumber},
      {"A *= x", opAny, "A", "x", tkIdentifier},
  };
  for (const auto& c : cases) {
    TBuilt built = Build(c.text);
    ASSERT_EQ(built.conditions.size(), 1u) << c.text << ": " << built.error;
    EXPECT_EQ(built.conditions[0]->Operator, c.op) << c.text;
    EXPECT_EQ(built.conditions[0]->LeftName, c.left) << c.text;
    EXPECT_EQ(built.conditions[0]->RightOperand, c.right) << c.text;
    EXPECT_EQ(built.conditions[0]->RightKind, c.kind) << c.text;
  }
}

TEST(BuilderTest, KeepsQualifiersAndChainsWithAnd) {
  TBuilt built = Build("T.Name = U.Other and Year >= 1990 AND x like 'a%'");
  ASSERT_EQ(built.conditions.size(), 3u) << built.error;
  EXPECT_EQ(built.conditions[0]->LeftQualifier, "T");
  EXPECT_EQ(built.conditions[0]->LeftName, "Name");
  EXPECT_EQ(built.conditions[0]->RightQualifier, "U");
  EXPECT_EQ(built.conditions[0]->RightOperand, "Other");
  EXPECT_EQ(built.conditions[1]->Operator, opGreaterEqual);
  EXPECT_EQ(built.conditions[2]->Operator, opLike);

  TBuilt grouped = Build("A = 1 GROUP BY B");
  EXPECT_EQ(grouped.conditions.size(), 1u);
  // Tokens A, =, 1, GROUP and BY have indices 0 to 4, so BY is 4 and the one condition before
  // GROUP is kept.
  EXPECT_EQ(grouped.result, 4);  // A = 1 GROUP BY: BY is token 4
}

TEST(BuilderTest, RefusesWhatIsNoChainOfComparisons) {
  // Each text fails on OR, NOT, parentheses, a plus sign, a negated field, a constant on the left,
  // a missing operator or AND, a keyword as operand, GROUP with no BY, or a comma.
  for (const char* text : {"A = 1 OR B = 2", "NOT A = 1", "(A = 1)", "Year = +5", "A = - B", "1 = A",
                           "A B", "A = 1 B = 2", "A LIKE LIKE", "A = SELECT", "A GROUP BY", "A = 1 GROUP X",
                           "A = 1, B = 2"}) {
    TBuilt built = Build(text);
    EXPECT_EQ(built.error, "Error in comparison expression") << text;
  }
  // The conditions made before the failing token stay.
  TBuilt partial = Build("A = 1 and B = 2 or C = 3");
  // The two conditions before OR stay in the list even though building raised.
  EXPECT_EQ(partial.conditions.size(), 2u);
  // With "." as the decimal separator 1,5 is not one number.
  EXPECT_EQ(Build("A = 1,5", '.').error, "Error in comparison expression");
  EXPECT_EQ(Build("A = 1,5", ',').conditions.size(), 1u);
}

TEST(BuilderTest, DropsAComparisonCutShort) {
  // A text that ends inside a comparison raises nothing and returns 0; the unfinished comparison
  // is dropped.
  for (const char* text : {"A", "A =", "A = 1 and", "A = 1 and T.", "Name = '"}) {
    TBuilt built = Build(text);
    EXPECT_EQ(built.error, "") << text;
    EXPECT_EQ(built.result, 0) << text;
  }
  EXPECT_EQ(Build("A = 1 and B").conditions.size(), 1u);
}

TEST(ParserTest, LongTextsOfThousandsOfConditions) {
  std::string text;
  for (int i = 0; i < 5000; ++i) {
    if (i > 0) text += " and ";
    // Each comparison takes over twenty characters and is joined by " and ", so 5000 of them pass
    // 100000 characters.
    text += "Field" + std::to_string(i) + " >= '" + std::string(10, 'v') + "'";
  }
  ASSERT_GT(text.size(), 100000u);
  TBuilt built = Build(text);
  EXPECT_EQ(built.error, "");
  EXPECT_EQ(built.conditions.size(), 5000u);
  EXPECT_EQ(built.conditions[4999]->LeftName, "Field4999");

  // Deep nesting is only counted, never recursed into.
  EXPECT_EQ(ScanError(std::string(100000, '(') + std::string(100000, ')')), "");
  // Balanced parentheses scan without error, but the builder refuses them because a chain of
  // comparisons takes none.
  EXPECT_EQ(Build(std::string(100000, '(') + std::string(100000, ')')).error, "Error in comparison expression");
}

}  // namespace
}  // namespace kerba
