#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Cp1251.h"
#include "query/KerbaMask.h"
#include "query/KerbaQueryErrors.h"

namespace kerba {
namespace {

struct TMaskCase {
  const char* pattern;
  const char* text;
  bool matches;
};

TEST(MaskTest, MatchesLikeAWildcardIgnoringCase) {
  const TMaskCase cases[] = {
      {"%abc%", "xABCy", true},   {"%abc%", "abc", true},      {"%abc%", "ab", false},
      {"a_c", "ABC", true},       {"a_c", "a-c", true},        {"a_c", "ac", false},
      {"a_c", "abcd", false},     {"a?c", "aBc", true},        {"a?c", "ac", false},
      {"a%", "a", true},          {"a%", "abcdef", true},      {"a%", "ba", false},
      {"%a", "bbA", true},        {"%a", "ab", false},         {"", "", true},
      {"", "a", false},           {"%", "", true},             {"%", "anything", true},
      {"_", "x", true},           {"_", "", false},            {"_", "xy", false},
      {"%_x", "x", true},         {"%_x", "ax", true},         {"[a]", "[A]", true},
      {"[a]", "a", false},        {"%b%b", "abab", true},      {"%b%b", "bb", true},
      {"%b%b", "aba", false},     {"**a", "a", true},          {"a\\b", "A\\B", true},
      {"%ab%", "xaxab", true},    {"%aab", "aaab", true},      {"a%b%c", "aXbYc", true},
      {"a%b%c", "acb", false},    {"%x%y%z%", "zyx", false},   {"%x%y%z%", "axbyczd", true},
      // Cyrillic in code page 1251: "икона" matches "ИКОНА".
      {"%\xE8\xEA\xEE\xED\xE0%", "\xC8\xCA\xCE\xCD\xC0 1", true},
  };
  for (const TMaskCase& c : cases)
    EXPECT_EQ(TKerbaMask(c.pattern).Matches(c.text), c.matches) << c.pattern << " ~ " << c.text;
}

TEST(MaskTest, CompilesStarsAndAnyCharactersIntoSteps) {
  TKerbaMask mask("%_x?%");
  ASSERT_EQ(mask.StepCount(), 3);
  EXPECT_TRUE(mask.Step(0).Star);  // "_" after a star was dropped
  EXPECT_EQ(mask.Step(0).Char, 'X');
  EXPECT_TRUE(mask.Step(1).Any);
  EXPECT_FALSE(mask.Step(1).Star);
  EXPECT_TRUE(mask.Step(2).Star);
  EXPECT_EQ(mask.Step(2).Char, 0);
  EXPECT_EQ(TKerbaMask("").StepCount(), 1);
}

TEST(MaskTest, RefusesMoreThanThirtyStarSteps) {
  std::string pattern;
  for (int i = 0; i < 30; ++i) pattern += "%a";
  EXPECT_NO_THROW(TKerbaMask{pattern});
  EXPECT_TRUE(TKerbaMask(pattern).Matches(std::string(30, 'a')));

  const std::string tooMany = pattern + "%b";  // the 31st star step is the "b" at position 62
  try {
    TKerbaMask{tooMany};
    FAIL() << "accepted";
  } catch (const EKerbaMaskError& e) {
    EXPECT_EQ(e.Message, "'" + tooMany + "' is an invalid mask at (62)");
  }
  try {
    TKerbaMask{pattern + "%"};  // the final step carries the 31st star
    FAIL() << "accepted";
  } catch (const EKerbaMaskError& e) {
    EXPECT_EQ(e.Message, "'" + pattern + "%' is an invalid mask at (62)");
  }
}

// Whether text matches steps, by the plain definition, for comparison.
bool ReferenceMatch(const TKerbaMask& mask, const std::string& text) {
  const int steps = mask.StepCount();
  // can[i][p]: steps i.. match text from p.
  std::vector<std::vector<char>> can(static_cast<size_t>(steps) + 1, std::vector<char>(text.size() + 2, 0));
  auto upper = [](char c) { return UpperChar(c); };
  for (int i = steps - 1; i >= 0; --i) {
    const auto& step = mask.Step(i);
    for (int p = static_cast<int>(text.size()); p >= 0; --p) {
      bool ok = false;
      for (int q = p; q <= static_cast<int>(text.size()) && !ok; ++q) {
        if (q > p && !step.Star) break;
        if (i == steps - 1) {
          ok = q == static_cast<int>(text.size());
        } else if (q < static_cast<int>(text.size()) && (step.Any || upper(text[static_cast<size_t>(q)]) == step.Char)) {
          ok = can[static_cast<size_t>(i) + 1][static_cast<size_t>(q) + 1] != 0;
        }
      }
      can[static_cast<size_t>(i)][static_cast<size_t>(p)] = ok;
    }
  }
  return can[0][0] != 0;
}

TEST(MaskTest, AgreesWithThePlainDefinitionOnRandomPatterns) {
  std::mt19937 random(42);
  const std::string patternChars = "ab%_?A\xE0";
  const std::string textChars = "abAB\xE0\xC0";  // and a Cyrillic letter in both cases
  for (int round = 0; round < 20000; ++round) {
    std::string pattern(random() % 8, ' ');
    for (char& c : pattern) c = patternChars[random() % patternChars.size()];
    std::string text(random() % 40, ' ');
    for (char& c : text) c = textChars[random() % textChars.size()];
    const TKerbaMask mask(pattern);
    ASSERT_EQ(mask.Matches(text), ReferenceMatch(mask, text)) << pattern << " ~ " << text;
  }
}

TEST(MaskTest, LongPatternsAndTextsFinishWithoutRunningPastTheText) {
  // Thirty stars against a long text that almost matches: a search that tried
  // every combination of star positions would never end.
  std::string pattern;
  for (int i = 0; i < 29; ++i) pattern += "%a";
  pattern += "%b";
  const std::string many(40000, 'a');
  EXPECT_FALSE(TKerbaMask(pattern).Matches(many));
  EXPECT_TRUE(TKerbaMask(pattern).Matches(many + "b"));

  const std::string longPattern = std::string(20000, '_') + "%" + std::string(20000, 'x');
  const TKerbaMask mask(longPattern);
  EXPECT_TRUE(mask.Matches(std::string(20000, 'y') + std::string(20000, 'X')));
  EXPECT_FALSE(mask.Matches(std::string(39999, 'x')));
  // The text is taken by its length: bytes after it are never looked at, and
  // a zero byte inside it is a character like any other.
  const std::string text("ab\0cd", 5);
  EXPECT_TRUE(TKerbaMask("ab_cd").Matches(text));
  EXPECT_FALSE(TKerbaMask("ab").Matches(text));
  EXPECT_TRUE(TKerbaMask("%b").Matches(std::string_view("abc", 2)));
}

}  // namespace
}  // namespace kerba
