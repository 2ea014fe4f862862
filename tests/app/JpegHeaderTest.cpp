#include "JpegHeader.h"

#include <gtest/gtest.h>

#include "JpegSamples.h"

namespace kavri::test {
namespace {

bool Readable(const std::string& bytes) {
  return JpegHeaderReadable(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(JpegHeader, AcceptsBaselineAndProgressivePictures) {
  EXPECT_TRUE(Readable(MakeJpeg(16, 8, false)));
  EXPECT_TRUE(Readable(MakeJpeg(33, 17, true)));
}

TEST(JpegHeader, AcceptsPictureCutShortAfterItsHeader) {
  // The header is complete; the scan data is not. libjpeg only warns about
  // the missing end, and the header reader is all that decides.
  const std::string jpeg = MakeJpeg(64, 64, false);
  EXPECT_TRUE(Readable(jpeg.substr(0, jpeg.size() - 100)));
}

TEST(JpegHeader, RefusesBytesWithoutAJpegHeaderAndReturnsControl) {
  const std::string jpeg = MakeJpeg(16, 16, true);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "not a picture at all"},
      {"start marker only", "\xFF\xD8"},
      {"start and end markers", "\xFF\xD8\xFF\xD9"},
      {"header cut before the frame", jpeg.substr(0, 20)},
      {"bitmap", std::string("BM\x36\x00\x00\x00\x00\x00\x00\x00", 10)},
      {"zeros", std::string(4096, '\0')},
  };
  for (const auto& c : cases) EXPECT_FALSE(Readable(c.bytes)) << c.name;
  EXPECT_FALSE(JpegHeaderReadable(nullptr, 0));
}

}  // namespace
}  // namespace kavri::test
