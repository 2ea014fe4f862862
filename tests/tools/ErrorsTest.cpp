// Damaged tables, bad schemas and records, and wrong usage: each ends with a
// message on standard error, a non-zero status and nothing half-written.
#include <gtest/gtest.h>

#include "ToolTestSupport.h"

namespace kerba::tool {
namespace {

// Adds nothing to ToolTest, which supplies Run, WriteFile, ReadFile, Path and Exists.
class ErrorsTest : public ToolTest {};

// Builds an image of one Integer field Kol; declared is the record count written into the header
// and may differ from the records actually given, and type is the image type byte, 'S' unless a
// case needs another.
std::string KolImage(int32_t declared, const std::string& records, char type = 'S') {
  return MakeImage(type, declared, {"XXX.Kol i"}, records);
}

TEST_F(ErrorsTest, DamagedImagesGiveTheReadersMessage) {
  // Each record is the field's stored length, 4, then its 32-bit value, here 5 and 6; the "wrong
  // length" case below writes 5 in that place.
  const std::string twoRecords = "\x04" + Bytes<int32_t>(5) + "\x04" + Bytes<int32_t>(6);
  struct TCase {
    const char* Name;
    std::string Image;
    std::string Message;  // after "Error opening table: "; empty: any
  };
  // Most cases change this good image in one way only, so the expected message names just that
  // change.
  const std::string good = KolImage(2, twoRecords);
  // Where Message is empty, only the "Error opening table: " prefix is checked: a declared count
  // of 0x7FFFFFFF with a huge BLOB length, or a negative annotation length, must fail without a
  // fixed wording.
  const std::vector<TCase> cases = {
      {"cut short", good.substr(0, good.size() - 1), "Unexpected end of buffer"},
      {"unknown type", KolImage(2, twoRecords, 'X'), "Buffer structure corruption!"},
      {"error image", std::string("\x11\0\0\0E", 5) + "disk is full" + std::string(1, '\0') + "junk", "disk is full"},
      {"fewer records", KolImage(3, twoRecords), "Number of records read (2) does not match declared record count (3)"},
      {"wrong length", KolImage(1, "\x05" + Bytes<int32_t>(5) + "x"), "Field 'Kol' has wrong length 5 in record 1"},
      {"empty file", "", "Buffer structure corruption!"},
      {"huge counts", MakeImage('S', 0x7FFFFFFF, {"XXX.B o"}, "\x04" + Bytes<int32_t>(0x3FFFFFFF)), ""},
      {"negative annotation", KolImage(1, "*" + Bytes<int16_t>(-2) + "\x04" + Bytes<int32_t>(5)), ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile("bad.d", c.Image);
    // Every damaged image must fail in both commands alike, with status 1 and nothing on standard
    // output.
    for (const char* command : {"dump", "info"}) {
      const TRunResult r = Run({command, Path("bad.d")});
      EXPECT_EQ(r.Status, 1);
      EXPECT_EQ(r.Out, "");
      if (c.Message.empty())
        EXPECT_EQ(r.Err.rfind("kerbatool: Error opening table: ", 0), 0u) << r.Err;
      else
        EXPECT_EQ(r.Err, "kerbatool: Error opening table: " + c.Message + "\n");
    }
  }
}

TEST_F(ErrorsTest, MissingFileNamesIt) {
  // The Cyrillic file name must come out in the message as it was given.
  const TRunResult r = Run({"dump", Path("нет.d")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find(Path("нет.d")), std::string::npos) << r.Err;
}

TEST_F(ErrorsTest, BadSchemasAndRecordsWriteNothing) {
  struct TCase {
    const char* Schema;
    const char* Records;  // the second line; the first is a good record
    const char* Message;
  };
  const char* const kGoodSchema =
      R"([{"name": "I", "kind": "SmallInt"}, {"name": "S", "kind": "SmallStr", "size": 3},
          {"name": "B", "kind": "Boolean"}, {"name": "D", "kind": "Date"}, {"name": "O", "kind": "BLOB"},
          {"name": "T", "kind": "String"}, {"name": "N", "kind": "Int64"}])";
  // A case with empty Records tests the schema; its records file has an empty second line. Two
  // JSON documents on one line, in either file, are checked only by the prefix of their message.
  const TCase cases[] = {
      {"[{\"name\": \"a\",}]", "", "schema: The JSON document has an improper structure"},
      {"{}", "", "schema: expected a JSON list of fields"},
      {"[]", "", "schema: a table needs at least one field"},
      {R"([{"name": "a", "kind": "Text"}])", "", "schema: field 1: unknown kind \"Text\""},
      {R"([{"name": "a", "kind": "SmallStr", "size": 36}])", "", "size must be from 0 to 35"},
      {R"([{"name": "a", "kind": "SmallStr"}])", "", "a SmallStr needs a \"size\""},
      {R"([{"name": "a", "kind": "Integer", "size": 4}])", "", "a Integer has no size"},
      {R"([{"name": "Ящик", "kind": "Integer"}, {"name": "ящик", "kind": "Date"}])", "", "field 2: the name \"ящик\" is used twice"},
      {R"([{"name": "Reg N", "kind": "Integer"}])", "", "\"name\" cannot contain ' '"},
      {R"([{"name": "a~b", "kind": "Integer"}])", "", "\"name\" cannot contain '~'"},
      {R"([{"name": "a", "kind": "Integer", "default": "x~"}])", "", "\"default\" cannot contain '~'"},
      {R"([{"name": "a😀", "kind": "Integer"}])", "", "outside code page 1251"},
      {R"([{"name": "a", "kind": "Integer", "width": 4}])", "", "unknown member \"width\""},
      {kGoodSchema, R"({"Nope": 1})", "records: line 2: the table has no field \"Nope\""},
      {kGoodSchema, R"({"I": 40000})", "line 2: field \"I\": expected an integer from -32768 to 32767, got 40000"},
      {kGoodSchema, R"({"I": 1.5})", "expected an integer"},
      {kGoodSchema, R"({"S": "abcd"})", "field \"S\": text of 4 characters is longer than 3"},
      {kGoodSchema, R"({"B": "yes"})", "field \"B\": expected true or false, got a string"},
      {kGoodSchema, R"({"D": "2023-02-30"})", "expected a date \"YYYY-MM-DD\""},
      {kGoodSchema, R"({"O": {"base64": "!!"}})", "field \"O\": invalid base64 text"},
      {kGoodSchema, R"({"O": "AAAA"})", "expected {\"base64\": \"...\"}, got a string"},
      {kGoodSchema, R"({"T": "a\u0000b"})", "U+0000"},
      {kGoodSchema, R"({"N": 9223372036854775808})", "field \"N\": expected an integer"},
      {kGoodSchema, R"({"I": 1, "I": 2})", "the field \"I\" is given twice"},
      {kGoodSchema, R"([1])", "records: line 2: expected an object, got an array"},
      {kGoodSchema, R"({"I": 1)", "records: line 2: JSON document ended early"},
      {kGoodSchema, R"({"I": 01})", "records: line 2: field \"I\": Problem while parsing a number"},
      {kGoodSchema, R"({"I": 1} {"I": 2})", "records: line 2: "},
      {kGoodSchema, R"({"T": "\uD800"})", "records: line 2: field \"T\": Problem while parsing a string"},
      {kGoodSchema, "{\"T\": \"\xC0\xAF\"}", "records: line 2: The input is not valid UTF-8"},
      {R"([{"name": "a", "kind": "Integer", "kind": "Date"}])", "", "field 1: \"kind\" is given twice"},
      {R"([{"name": "a", "kind": "Integer"}] [])", "", "schema: "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    WriteFile("schema.json", c.Schema);
    // Every records file starts with the same good line, so even an error after one record was
    // accepted must leave no file behind.
    WriteFile("records.jsonl", std::string("{\"I\": 1}\n") + c.Records + "\n");
    const TRunResult r =
        Run({"create", Path("new.d"), "--schema", Path("schema.json"), "--records", Path("records.jsonl")});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    // After any failure, in the schema or in a record, new.d must not exist, so nothing
    // half-written is kept.
    EXPECT_FALSE(Exists("new.d"));
  }
}

TEST_F(ErrorsTest, CreateDoesNotReplaceATableUnlessForced) {
  WriteFile("schema.json", R"([{"name": "Kol", "kind": "Integer"}])");
  WriteFile("old.d", "old contents");
  // Without --force an existing file is refused, and its contents stay byte for byte.
  TRunResult r = Run({"create", Path("old.d"), "--schema", Path("schema.json")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("use --force"), std::string::npos);
  EXPECT_EQ(ReadFile("old.d"), "old contents");

  // A failure after --force leaves the old file as it was.
  WriteFile("bad.jsonl", "{\"Kol\": \"x\"}\n");
  // Here --force is given but a record fails; old.d must still hold its old text.
  r = Run({"create", Path("old.d"), "--schema", Path("schema.json"), "--records", Path("bad.jsonl"), "--force"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(ReadFile("old.d"), "old contents");

  r = Run({"create", Path("old.d"), "--schema", Path("schema.json"), "--force"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  // The replaced file must now open as a real table.
  EXPECT_EQ(Run({"dump", Path("old.d")}).Status, 0);

  // A file that cannot be written is the platform's error, named.
  r = Run({"create", Path("no/such/folder/t.d"), "--schema", Path("schema.json")});
  EXPECT_EQ(r.Status, 1);
  // The message names the folder that does not exist.
  EXPECT_NE(r.Err.find(Path("no/such/folder")), std::string::npos) << r.Err;
}

TEST_F(ErrorsTest, WrongUsageExitsWithTwo) {
  // Each list is wrong in a different way: no command, an unknown one, a missing or extra file, a
  // misspelt or valueless option, a repeated option, or options that exclude each other; a.d need
  // not exist for any of them.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"list"},
      {"dump"},
      {"dump", "a.d", "b.d"},
      {"dump", "a.d", "--pasword", "x"},
      {"dump", "a.d", "--password"},
      {"info", "a.d", "--schema=yes"},
      {"create", "a.d"},
      {"create", "a.d", "--schema", "s", "--schema", "t"},
      {"passwd"},
      {"passwd", "a.d", "--new", "x", "--remove"},
      {"passwd", "a.d", "--password", "x", "--remove"},
      {"salvage", "a.d"},
      {"salvage", "a.d", "b.d", "c.d"},
      {"salvage", "a.d", "b.d", "--old", "x"},
  };
  for (const auto& args : cases) {
    const TRunResult r = Run(args);
    // Status 2 marks wrong usage, apart from 1 for a failed operation, and the message must point
    // to --help.
    EXPECT_EQ(r.Status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("--help"), std::string::npos) << r.Err;
  }
}

TEST_F(ErrorsTest, EveryCommandHasHelp) {
  // Help is printed even where the other arguments are incomplete, with status 0 and nothing on
  // standard error.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--help"}, "Usage: kerbatool COMMAND"},
      {{"info", "--help"}, "Usage: kerbatool info FILE"},
      {{"dump", "-h"}, "Usage: kerbatool dump FILE"},
      {{"create", "x.d", "--help"}, "Usage: kerbatool create FILE"},
      {{"passwd", "--help"}, "Usage: kerbatool passwd FILE"},
      {{"salvage", "x.d", "y.d", "-h"}, "Usage: kerbatool salvage FILE OUT"},
  };
  for (const auto& [args, usage] : cases) {
    const TRunResult r = Run(args);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out.rfind(usage, 0), 0u) << r.Out;
    EXPECT_NE(r.Out.find("KERBATOOL_PASSWORD"), std::string::npos) << usage;
    EXPECT_EQ(r.Err, "");
  }
  // create x.d --help only printed help, so no x.d appears.
  EXPECT_FALSE(Exists("x.d"));
  const std::string help = Run({"--help"}).Out;
  // The general help must list passwd and salvage with their arguments.
  EXPECT_NE(help.find("\n  passwd FILE "), std::string::npos) << help;
  EXPECT_NE(help.find("\n  salvage FILE OUT "), std::string::npos) << help;
}

}  // namespace
}  // namespace kerba::tool
