// How dump shows what an image holds, including what only hand-made or
// foreign images hold: texts and BLOBs stored with length 0, values outside
// the calendar or the day, a SmallStr filling its slot, bytes with no
// character in code page 1251.
#include <gtest/gtest.h>

#include "ToolTestSupport.h"
#include "platform/Cp1251.h"
#include "storage/KerbaField.h"

namespace kerba::tool {
namespace {

class DumpFormatTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    const std::vector<std::string> entries = {
        "Q.S s10~def~ex~tra", "XXX.B o", "XXX.M m", "XXX.D d", "XXX.T v", "XXX.DT t", "XXX.L b", "XXX.X 5",
        Utf8ToCp1251("XXX.Имя i")};
    const std::string annotation = Utf8ToCp1251("Примечание");
    std::string body = "*" + Bytes<int16_t>(static_cast<int16_t>(annotation.size())) + annotation;
    // 1: pointer kinds stored with length 0 (a String keeps an empty text, a
    // BLOB kind no block); numbers outside the calendar and the day.
    body += std::string("\x04\x04\x04\x04\x04\x08\x02\x05\x00", 9) + Bytes<int32_t>(0) + Bytes<int32_t>(0) +
            Bytes<int32_t>(0) + Bytes<int32_t>(0x7FFFFFFF) + Bytes<int32_t>(-1) + Bytes<double>(0.5) +
            Bytes<int16_t>(1) + "ab\x98" "cd";
    // 2: every slot empty.
    body += std::string(9, '\0');
    // 3: a SmallStr filling its whole slot, a Memo of control bytes, the first day.
    body += std::string("\x04\x00\x04\x04\x00\x08\x00\x06\x04", 9) + Bytes<int32_t>(1) + "q" + Bytes<int32_t>(2) +
            std::string("\x00\x01", 2) + Bytes<int32_t>(1) + Bytes<double>(86400001.0) + "abcdef" + Bytes<int32_t>(5);
    WriteFile("h.d", MakeImage('S', 3, entries, body));
  }
};

TEST_F(DumpFormatTest, ShowsEveryStoredValueAsTheDumpFormatSays) {
  const TRunResult r = Run({"dump", Path("h.d")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out,
            "{\"S\": \"\", \"B\": null, \"M\": null, \"D\": 2147483647, \"T\": -1, \"DT\": 0.5, "
            "\"L\": true, \"X\": \"ab\xEF\xBF\xBD" "cd\", \"Имя\": null}\n"
            "{\"S\": null, \"B\": null, \"M\": null, \"D\": null, \"T\": null, \"DT\": null, \"L\": null, "
            "\"X\": null, \"Имя\": null}\n"
            "{\"S\": \"q\", \"B\": null, \"M\": \"\\u0000\\u0001\", \"D\": \"0001-01-01\", \"T\": null, "
            "\"DT\": \"0001-01-01T00:00:00.001\", \"L\": null, \"X\": \"abcdef\", \"Имя\": 5}\n");
}

TEST_F(DumpFormatTest, InfoShowsQualifierTextsAndAnnotation) {
  const TRunResult r = Run({"info", Path("h.d")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("Records:     3\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Annotation:  \"Примечание\"\n"), std::string::npos);
  EXPECT_NE(r.Out.find("  1  Q          S     String      10      4  \"def\"    \"ex~tra\"\n"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("  9  XXX        Имя   Integer      0      4\n"), std::string::npos);
  // The widths of the file format (a 32-bit pointer, a BLOB's length after
  // it), not those of this machine's memory.
  EXPECT_NE(r.Out.find("  2  XXX        B     BLOB         0      8\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("  3  XXX        M     Memo         0      8\n"), std::string::npos);
}

}  // namespace
}  // namespace kerba::tool
