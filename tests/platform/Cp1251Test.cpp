#include "platform/Cp1251.h"

#include <gtest/gtest.h>

namespace kerba {
namespace {

TEST(Cp1251, UpperAndLowerCoverBothScripts) {
  // "абвгдеёжз xyz" in code page 1251.
  const std::string lower = "\xE0\xE1\xE2\xE3\xE4\xE5\xB8\xE6\xE7 xyz";
  EXPECT_EQ(UpperCase(lower), "\xC0\xC1\xC2\xC3\xC4\xC5\xA8\xC6\xC7 XYZ");
  EXPECT_EQ(LowerCase(UpperCase(lower)), lower);
  EXPECT_EQ(AsciiUpperCase(lower), "\xE0\xE1\xE2\xE3\xE4\xE5\xB8\xE6\xE7 XYZ");
}

TEST(Cp1251, CollationIgnoresCaseAndOrdersAlphabetically) {
  struct Case {
    std::string a, b;
    int sign;
  } cases[] = {
      {"a", "B", -1},
      {"abc", "ABC", 0},
      {"abc", "abcd", -1},
      {"\xE5", "\xB8", -1},    // е before ё
      {"\xB8", "\xE6", -1},    // ё before ж
      {"z", "\xE0", -1},       // Latin before Cyrillic
      {"9", "a", -1},          // digits before letters
      {"\xDF", "\xFF", 0},     // Я and я
  };
  for (const auto& c : cases) {
    const int r = CompareTextIgnoreCase(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    const int back = CompareTextIgnoreCase(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }
}

TEST(Cp1251, Utf8RoundTripAndReplacements) {
  const std::string cp = "\xCF\xE0\xF0\xEE\xEB\xFC \xB9 \x80";  // Пароль № Ђ
  const std::string utf8 = Cp1251ToUtf8(cp);
  EXPECT_EQ(utf8, "Пароль № Ђ");
  bool ok = false;
  EXPECT_EQ(Utf8ToCp1251(utf8, &ok), cp);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");  // the byte without a character
  EXPECT_EQ(Utf8ToCp1251("a\xE2\x82\xAC\xE4\xB8\xAD", &ok), "a\x88?");  // € is in the page, 中 is not
  EXPECT_FALSE(ok);
  EXPECT_EQ(Utf8ToCp1251("\xC3", &ok), "?");  // cut short
  EXPECT_FALSE(ok);
}

TEST(Cp1251, AppendUtf8AtEachLengthBoundary) {
  const struct {
    uint32_t codePoint;
    std::string utf8;
  } cases[] = {
      {0x00, std::string(1, '\0')}, {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},          {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},     {0xFFFF, "\xEF\xBF\xBF"},
      {0x1F600, "😀"},              {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBD"},  // beyond Unicode: U+FFFD
  };
  for (const auto& c : cases) {
    std::string out = "a";
    AppendUtf8(out, c.codePoint);
    EXPECT_EQ(out, "a" + c.utf8) << std::hex << c.codePoint;
  }
}

}  // namespace
}  // namespace kerba
