// TStream and TMemoryStream: reading, writing, seeking, sizing, copying and
// files, with the errors of short reads.
#include <gtest/gtest.h>

#include <cstdio>

#include "framework/Stream.h"
#include "framework/DbErrors.h"
#include "platform/Exceptions.h"

namespace kerba {
namespace {

std::string Content(TMemoryStream& s) { return std::string(reinterpret_cast<const char*>(s.Memory()), s.Size()); }

TEST(StreamTest, WriteReadSeekAndPosition) {
  TMemoryStream s;
  EXPECT_EQ(s.Write("hello", 5), 5);
  EXPECT_EQ(s.Position(), 5);
  EXPECT_EQ(s.Size(), 5);
  s.SetPosition(1);
  s.WriteBuffer("EL", 2);  // overwrites in place
  EXPECT_EQ(Content(s), "hELlo");
  EXPECT_EQ(s.Seek(-2, soEnd), 3);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 2);  // a read stops at the end
  EXPECT_STREQ(buf, "lo");
  EXPECT_EQ(s.Read(buf, 8), 0);
  EXPECT_EQ(s.Seek(-100, soCurrent), 0);  // no position before the start
  s.Seek(3, soEnd);
  s.WriteBuffer("!", 1);  // writing past the end fills the gap with zeros
  EXPECT_EQ(Content(s), std::string("hELlo\0\0\0!", 9));
}

TEST(StreamTest, SizeChangesAndShortReads) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  s.SetSize(3);
  EXPECT_EQ(s.Position(), 3);
  EXPECT_EQ(Content(s), "abc");
  s.SetSize(5);
  EXPECT_EQ(Content(s), std::string("abc\0\0", 5));
  s.SetPosition(4);
  char buf[4];
  try {
    s.ReadBuffer(buf, 2);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  EXPECT_THROW(s.SetSize(-1), EStreamError);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

TEST(StreamTest, CopyFromPartOrWhole) {
  TMemoryStream source;
  source.WriteBuffer("0123456789", 10);
  source.SetPosition(4);
  TMemoryStream part;
  EXPECT_EQ(part.CopyFrom(source, 3), 3);
  EXPECT_EQ(Content(part), "456");
  TMemoryStream whole;
  EXPECT_EQ(whole.CopyFrom(source, 0), 10);  // 0: all of it, from the start
  EXPECT_EQ(Content(whole), "0123456789");
  source.SetPosition(8);
  EXPECT_THROW(part.CopyFrom(source, 5), EReadError);
}

TEST(StreamTest, LargeCopyAndOwnership) {
  std::vector<uint8_t> big(200000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  TMemoryStream source(big);
  TMemoryStream target;
  target.LoadFromStream(source);
  EXPECT_EQ(target.Bytes(), big);
  EXPECT_EQ(target.Position(), 0);
  std::vector<uint8_t> taken = target.Release();
  EXPECT_EQ(taken, big);
  EXPECT_EQ(target.Size(), 0);
  target.Assign(std::move(taken));
  EXPECT_EQ(target.Size(), 200000);
}

TEST(StreamTest, FilesRoundTrip) {
  const std::string path = ::testing::TempDir() + "framework_stream.bin";
  TMemoryStream out;
  out.WriteBuffer("file\0data", 9);
  out.SaveToFile(path);
  TMemoryStream in;
  in.LoadFromFile(path);
  std::remove(path.c_str());
  EXPECT_EQ(Content(in), std::string("file\0data", 9));
  EXPECT_THROW(in.LoadFromFile(path), EInOutError);
  EXPECT_EQ(in.Size(), 9);  // a failed load keeps the content
}

}  // namespace
}  // namespace kerba
