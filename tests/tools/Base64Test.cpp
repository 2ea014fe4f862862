/*
 * Tests the Base64 encoder and decoder against the standard vectors, round-trips every byte value,
 * and checks which malformed inputs decoding rejects.
 */
#include "Base64.h"

#include <gtest/gtest.h>

namespace kerba::tool {
namespace {

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
  // The last case uses "+" and "/", the two alphabet characters that are not letters or digits.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xBF", "+/+/"},
  };
  for (const auto& [plain, coded] : cases) {
    EXPECT_EQ(Base64Encode(plain), coded);
    std::string bytes;
    ASSERT_TRUE(Base64Decode(coded, bytes)) << coded;
    EXPECT_EQ(bytes, plain);
  }
}

TEST(Base64Test, AllByteValuesRoundTrip) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  std::string back;
  ASSERT_TRUE(Base64Decode(Base64Encode(all), back));
  EXPECT_EQ(back, all);
}

TEST(Base64Test, AcceptsMissingPaddingAndRejectsGarbage) {
  std::string bytes;
  // Unpadded input is accepted: "Zm8" decodes to "fo" just as "Zm8=" would.
  EXPECT_TRUE(Base64Decode("Zm8", bytes));
  EXPECT_EQ(bytes, "fo");
  // Rejected: a lone character, a character outside the alphabet, padding before data, whitespace,
  // padding only, one "=" where two are needed, and "Zh==", whose "h" leaves non-zero bits after
  // the single byte.
  for (const char* bad : {"Z", "Zm9v!", "Zm=v", "Zm 9v", "====", "Zg=", "Zh==", "Zm9=v"})
    EXPECT_FALSE(Base64Decode(bad, bytes)) << bad;
}

}  // namespace
}  // namespace kerba::tool
