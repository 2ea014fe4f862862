/*
 * Checks the tool's JSON helpers directly, without running a command: the JSON number grammar,
 * exact integer parsing, double texts that read back to the same bits, string escaping, and
 * TJsonLines, which reads a records input in pieces and hands each line to the simdjson parser.
 * The line test feeds TJsonLines through a callback that copies at most a chosen number of bytes
 * per call, so the ends of the pieces fall at different places within lines and marks. A missing
 * records file must raise TToolError naming the file.
 */
#include "Json.h"
#include "JsonInput.h"
#include "ToolError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kerba::tool {
namespace {

// "1e999" is valid text although it overflows a double; a leading zero, a bare sign, a dangling
// point or exponent, a trailing space and the words NaN and Infinity are not.
TEST(JsonTest, NumberTextsFollowTheJsonGrammar) {
  for (const char* good : {"0", "-0", "12", "-1.5", "1e999", "1E+2", "2.5e-3"}) EXPECT_TRUE(IsJsonNumber(good)) << good;
  for (const char* bad : {"", "-", "01", "1.", ".5", "+1", "1e", "1e+", "0x1", "1 ", "NaN", "Infinity"})
    EXPECT_FALSE(IsJsonNumber(bad)) << bad;
}

// Both int64 limits parse exactly, one past the maximum fails instead of wrapping, and 1.0 or 1e2
// fail although their values are whole.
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
    // memcmp compares the bits, so -0.0 must come back negative, 5e-324 exactly, and each infinity
    // as number text that reads back as that infinity.
    EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0) << text;
  }
  double d = 1;
  // Underflow rounds to zero instead of failing, and keeps the sign of the text.
  EXPECT_TRUE(JsonNumberToDouble("1e-400", d));
  EXPECT_EQ(d, 0.0);
  EXPECT_TRUE(JsonNumberToDouble("-0.00001e-400", d));
  EXPECT_TRUE(std::signbit(d));
  std::string text;
  // NaN has no JSON number text, so it is written as null.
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

namespace kerba::tool {
namespace {

// A records input read in pieces of every size gives the same lines, each of
// which the parser reads in place: across the pieces' ends, past a byte order
// mark, with Windows line ends, without a last line end, and a line longer
// than the reader's own piece.
TEST(JsonTest, LinesReadInPiecesAreTheLinesOfTheWholeInput) {
  const std::string longText(1500 * 1024, 'x');
  const struct {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty", "", {}},
      {"mark only", "\xEF\xBB\xBF", {}},
      {"mark and lines", "\xEF\xBB\xBF{\"a\": 1}\n{\"a\": 2}\n", {"{\"a\": 1}", "{\"a\": 2}"}},
      {"no last line end", "{\"a\": 1}\n\n{\"a\": 2}", {"{\"a\": 1}", "", "{\"a\": 2}"}},
      {"windows line ends", "{\"a\": 1}\r\n{\"a\": 2}\r\n", {"{\"a\": 1}\r", "{\"a\": 2}\r"}},
      {"a mark later is text", "{\"a\": 1}\n\xEF\xBB\xBF", {"{\"a\": 1}", "\xEF\xBB\xBF"}},
      {"long line", "{\"a\": 1}\n{\"t\": \"" + longText + "\"}\n{\"a\": 3}",
       {"{\"a\": 1}", "{\"t\": \"" + longText + "\"}", "{\"a\": 3}"}},
  };
  for (const auto& c : cases) {
    // Pieces of 1 byte, 7 bytes, 64 KiB and the whole input plus one put the piece ends inside the
    // mark, inside lines and at line ends.
    for (const size_t piece : {size_t{1}, size_t{7}, size_t{1} << 16, c.input.size() + 1}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      if (piece == 1 && c.input.size() > 100000) continue;  // a byte at a time would take long
      size_t at = 0;
      TJsonLines lines([&](char* data, size_t size) {
        // Once at reaches the end of the input every call returns 0.
        const size_t n = std::min({size, piece, c.input.size() - at});
        std::memcpy(data, c.input.data() + at, n);
        at += n;
        return n;
      });
      std::vector<std::string> got;
      simdjson::ondemand::parser parser;
      std::string_view line;
      while (lines.Next(line)) {
        got.emplace_back(line);
        // Only lines that begin an object are parsed; the empty line, the lines ending in '\r' and
        // the mark line are only compared.
        if (line.empty() || line[0] != '{') continue;
        simdjson::ondemand::document document;
        // The parser gets the reader along with the line; each such line must parse to an object
        // with exactly one member.
        ASSERT_EQ(IterateJson(parser, lines, line, document), simdjson::SUCCESS);
        simdjson::ondemand::object object;
        ASSERT_EQ(document.get_object().get(object), simdjson::SUCCESS);
        size_t members = 0;
        for (auto member : object) {
          ASSERT_EQ(member.error(), simdjson::SUCCESS);
          ++members;
        }
        EXPECT_EQ(members, 1u);
      }
      EXPECT_EQ(got, c.lines);
      EXPECT_FALSE(lines.Next(line)) << "the end stays the end";
    }
  }
}

TEST(JsonTest, LinesOfAMissingFileNameIt) {
  try {
    (void)TJsonLines::FromFile("no such folder/records.jsonl");
    FAIL() << "no error";
  } catch (const TToolError& e) {
    EXPECT_NE(std::string(e.what()).find("records.jsonl"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace kerba::tool
