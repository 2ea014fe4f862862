// Tables of every field kind go through create and dump unchanged, protected
// ones too, with a Cyrillic password that the table holds in code page 1251.
#include <gtest/gtest.h>

#include "TableFiles.h"
#include "ToolTestSupport.h"
#include "platform/Cp1251.h"
#include "storage/CheckBlock.h"
#include "storage/KerbaCursor.h"
#include "storage/Sapphire.h"

namespace kerba::tool {
namespace {

// Eighteen fields: one of each kind, with SmallStr three times (sizes 0, 1 and 35). The info test
// below counts them and, numbering from 1, finds S35 as field 13 and Текст as field 14, each with
// the default or extra text given here.
const char* const kAllKindsSchema = R"([
  {"name": "Id", "kind": "AutoInc"},
  {"name": "Small", "kind": "SmallInt"},
  {"name": "Int", "kind": "Integer"},
  {"name": "Big", "kind": "Int64"},
  {"name": "Flag", "kind": "Boolean"},
  {"name": "Real", "kind": "Double"},
  {"name": "Money", "kind": "Currency"},
  {"name": "Day", "kind": "Date"},
  {"name": "Clock", "kind": "Time"},
  {"name": "Stamp", "kind": "DateTime"},
  {"name": "S0", "kind": "SmallStr", "size": 0},
  {"name": "S1", "kind": "SmallStr", "size": 1},
  {"name": "S35", "kind": "SmallStr", "size": 35, "default": "нет"},
  {"name": "Текст", "kind": "String", "size": 300, "extra": "x~y"},
  {"name": "Bin", "kind": "BLOB"},
  {"name": "Note", "kind": "Memo"},
  {"name": "Rich", "kind": "FmtMemo"},
  {"name": "Pic", "kind": "Graphic"}
])";

// In the dump's own form, so create followed by dump must give them back byte
// for byte: extreme integers, doubles that need all their digits, infinities,
// the ends of the calendar and of the day, dates and times outside them as
// numbers, texts with quotes, control characters and a zero byte (Memo),
// binary values, and a record with every slot empty.
const std::vector<std::string> kAllKindsLines = {
    R"({"Id": 1, "Small": -32768, "Int": 2147483647, "Big": -9223372036854775808, "Flag": true, "Real": 0.1, )"
    R"("Money": 1234.56, "Day": "0001-01-01", "Clock": "23:59:59.999", "Stamp": "9999-12-31T23:59:59.999", )"
    R"("S0": null, "S1": "Ж", "S35": "Съешь же ещё этих мягких булок 1234", )"
    R"("Текст": "Кириллица «ёлка» \"q\" \\ \t\nend", "Bin": {"base64": "AP8QgA=="}, )"
    R"("Note": "строка\nещё\u0000ноль", "Rich": "{\\rtf1 Ё}", "Pic": {"base64": "/9j/4AAQ"}})",
    R"({"Id": 2, "Small": null, "Int": null, "Big": null, "Flag": null, "Real": null, "Money": null, )"
    R"("Day": null, "Clock": null, "Stamp": null, "S0": null, "S1": null, "S35": null, "Текст": null, )"
    R"("Bin": null, "Note": null, "Rich": null, "Pic": null})",
    R"({"Id": 3, "Small": 32767, "Int": -2147483648, "Big": 9223372036854775807, "Flag": null, "Real": 1e999, )"
    R"("Money": -0.5, "Day": -1, "Clock": 86400000, "Stamp": 1.5, "S0": null, "S1": "x", "S35": "x", )"
    R"("Текст": "€", "Bin": {"base64": "AA=="}, "Note": " ", "Rich": null, "Pic": null})",
    R"({"Id": 4, "Small": 1, "Int": 1, "Big": 1, "Flag": null, "Real": -1e999, "Money": 5e-324, )"
    R"("Day": 3652060, "Clock": -1, "Stamp": 43200000, "S0": null, "S1": null, "S35": null, )"
    R"("Текст": null, "Bin": null, "Note": null, "Rich": null, "Pic": null})",
    R"({"Id": 5, "Small": null, "Int": null, "Big": null, "Flag": null, "Real": 1.7976931348623157e+308, )"
    R"("Money": null, "Day": "2024-02-29", "Clock": "00:00:00.001", "Stamp": "1899-12-30T12:00:00.000", )"
    R"("S0": null, "S1": null, "S35": null, "Текст": null, "Bin": null, "Note": null, "Rich": null, "Pic": null})",
};

// Each line gets a trailing newline, the last one included, matching how the dump ends every
// record it prints. An empty list gives an empty string.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class RoundTripTest : public ToolTest {};

TEST_F(RoundTripTest, EveryFieldKindSurvivesCreateAndDump) {
  WriteFile("schema.json", kAllKindsSchema);
  WriteFile("records.jsonl", Join(kAllKindsLines));
  // Both passes reuse the same file names, and --force lets the second create replace the table
  // the first one left.
  for (const bool protect : {false, true}) {
    SCOPED_TRACE(protect ? "protected" : "plain");
    std::vector<std::string> create = {"create", Path("t.d"), "--schema", Path("schema.json"), "--records",
                                       Path("records.jsonl"), "--force"};
    std::vector<std::string> dump = {"dump", Path("t.d")};
    if (protect) {
      // The password goes in as UTF-8, as typed on a command line, to create and dump alike.
      create.insert(create.end(), {"--password", kPasswordUtf8});
      dump.insert(dump.end(), {"--password", kPasswordUtf8});
    }
    TRunResult r = Run(create);
    ASSERT_EQ(r.Status, 0) << r.Err;
    // A successful create prints nothing on standard output.
    EXPECT_EQ(r.Out, "");
    r = Run(dump);
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Equality with the input text means every value, every null and the key order came back
    // exactly as written.
    EXPECT_EQ(r.Out, Join(kAllKindsLines));

    // The dump itself goes back into a table that dumps the same.
    WriteFile("again.jsonl", r.Out);
    // In the create arguments built above, index 1 is the table path and index 5 the records path,
    // so only those two change. A protected pass keeps its password arguments.
    create[1] = Path("again.d");
    create[5] = Path("again.jsonl");
    ASSERT_EQ(Run(create).Status, 0);
    dump[1] = Path("again.d");
    EXPECT_EQ(Run(dump).Out, Join(kAllKindsLines));

    // Protection really enciphers the records.
    const bool plainTextVisible = ReadFile("t.d").find(Utf8ToCp1251("Кириллица")) != std::string::npos;
    EXPECT_EQ(plainTextVisible, !protect);
  }
}

TEST_F(RoundTripTest, InfoShowsTheFieldsAndSchemaRecreatesThem) {
  WriteFile("schema.json", kAllKindsSchema);
  ASSERT_EQ(Run({"create", Path("t.d"), "--schema", Path("schema.json"), "--annotation", "Опись №1"}).Status, 0);
  TRunResult r = Run({"info", Path("t.d")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("Image type:  S (unprotected)\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Records:     0\n"), std::string::npos);
  EXPECT_NE(r.Out.find("Annotation:  \"Опись №1\"\n"), std::string::npos);
  EXPECT_NE(r.Out.find("Fields:      18\n"), std::string::npos);
  EXPECT_NE(r.Out.find("13  XXX        S35    SmallStr    35     36  \"нет\""), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("14  XXX        Текст  String     300      4           \"x~y\""),
            std::string::npos);

  // The schema that info prints makes the same table again.
  r = Run({"info", Path("t.d"), "--schema"});
  ASSERT_EQ(r.Status, 0);
  WriteFile("schema2.json", r.Out);
  ASSERT_EQ(Run({"create", Path("t2.d"), "--schema", Path("schema2.json"), "--annotation", "Опись №1"}).Status, 0);
  // The two info outputs may differ only in the file name. The t.d text has its path, taken to
  // start at character 13, swapped for the t2.d path.
  EXPECT_EQ(Run({"info", Path("t2.d")}).Out, Run({"info", Path("t.d")}).Out.replace(13, Path("t.d").size(), Path("t2.d")));
}

TEST_F(RoundTripTest, CyrillicPasswordIsCodePage1251InTheTable) {
  // The tool gets the UTF-8 password here. The loop below then opens the raw image with the engine
  // directly.
  ASSERT_EQ(CreateKolTable("p.d", 5, kPasswordUtf8).Status, 0);
  // The engine opens it with the password's code page 1251 bytes, as a table
  // protected on Windows would be, and not with its UTF-8 bytes.
  const std::string file = ReadFile("p.d");
  const std::vector<uint8_t> image(file.begin(), file.end());
  // Each candidate is tried on a fresh cursor. The code page 1251 bytes must open the table, and
  // the UTF-8 bytes of the same word must not.
  for (const auto& [candidate, opens] : {std::pair{kPasswordCp1251, true}, std::pair{kPasswordUtf8, false}}) {
    TKerbaCursor store;
    // Replaces the engine's own password check with one that tries only the candidate. On success
    // the block is swapped for its deciphered form and the candidate is reported as the password;
    // returning false reports a failed check.
    store.PasswordCheck = [&candidate](TKerbaCheckBlock& block, std::string& password) {
      TSapphire cipher;
      TKerbaCheckBlock plain;
      if (!TryCheckBlock(cipher, block, candidate, plain)) return false;
      block = plain;
      password = candidate;
      return true;
    };
    std::string message;
    EXPECT_EQ(store.ReadTable(image, message), opens) << message;
  }
}

TEST_F(RoundTripTest, TableProtectedByTheEngineOpensWithTheUtf8Word) {
  TKerbaCursor store;
  TKerbaField field;
  field.Name = "Kol";
  field.Kind = TKerbaFieldKind::Integer;
  std::string message;
  ASSERT_TRUE(store.ReadTable(EmptyTableImage({field}), message)) << message;
  // A record of RecordSize zero bytes with its first byte set to 42, which the dump below must
  // show as Kol 42.
  std::vector<uint8_t> data(static_cast<size_t>(store.RecordSize()), 0);
  data[0] = 42;
  ASSERT_TRUE(store.StoreRecord(data.data(), nullptr, message));
  // Set after the record is stored and before WriteTable, so the written image is protected by the
  // code page 1251 bytes.
  store.Password = kPasswordCp1251;
  std::vector<uint8_t> image;
  store.WriteTable(image);
  WriteFile("w.d", std::string(image.begin(), image.end()));

  // The tool receives the UTF-8 word and must still open a table whose password is the code page
  // 1251 bytes.
  TRunResult r = Run({"dump", Path("w.d"), "--password", kPasswordUtf8});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "{\"Kol\": 42}\n");
  r = Run({"info", Path("w.d"), "--password", kPasswordUtf8});
  EXPECT_NE(r.Out.find("Image type:  P (protected by a password)"), std::string::npos);
  // Letter case matters in a password.
  EXPECT_EQ(Run({"dump", Path("w.d"), "--password", "ПАРОЛЬ"}).Status, 1);
}

TEST_F(RoundTripTest, AutoIncValuesGivenAreKeptAndMissingOnesNumbered) {
  WriteFile("schema.json", R"([{"name": "N", "kind": "AutoInc"}, {"name": "T", "kind": "SmallStr", "size": 5}])");
  // The input has an empty line and a line ending in \r\n, and create must accept both. The third
  // record has no T and the fourth has no N.
  WriteFile("records.jsonl", "{\"N\": 5, \"T\": \"a\"}\n\n{\"N\": 2, \"T\": \"b\"}\r\n{\"N\": 9}\n{\"T\": \"new\"}\n");
  ASSERT_EQ(Run({"create", Path("a.d"), "--schema", Path("schema.json"), "--records", Path("records.jsonl")}).Status, 0);
  // Read back sorted by the AutoInc field; the record without one came after 9.
  EXPECT_EQ(Run({"dump", Path("a.d")}).Out,
            "{\"N\": 2, \"T\": \"b\"}\n{\"N\": 5, \"T\": \"a\"}\n{\"N\": 9, \"T\": null}\n{\"N\": 10, \"T\": \"new\"}\n");
}

TEST_F(RoundTripTest, RecordsFromStandardInputAndLossyTextsWarn) {
  WriteFile("schema.json", R"([{"name": "T", "kind": "String"}])");
  // "-" names standard input as the records source, and the second argument to Run is the text it
  // reads.
  TRunResult r = Run({"create", Path("s.d"), "--schema", Path("schema.json"), "--records", "-"},
                     "{\"T\": \"ok\"}\n{\"T\": \"a😀\"}\n");
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The emoji has no code page 1251 form. The record is still stored but is counted in a warning
  // that names its line.
  EXPECT_NE(r.Err.find("warning: 1 record(s)"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("first on line 2"), std::string::npos);
  // The character that could not be converted is stored, and dumped, as "?".
  EXPECT_EQ(Run({"dump", Path("s.d")}).Out, "{\"T\": \"ok\"}\n{\"T\": \"a?\"}\n");
}

}  // namespace
}  // namespace kerba::tool
