// dump through the dataset's view (index order, filter) and find (Locate and
// FindRecord), with texts from the command line in UTF-8.
#include <gtest/gtest.h>

#include "ToolTestSupport.h"

namespace kerba::tool {
namespace {

// Six fields: an AutoInc, a 50-character String, and one each of Integer, Date, Time and DateTime.
const char* const kSchema = R"([
  {"name": "RegN", "kind": "AutoInc"}, {"name": "Title", "kind": "String", "size": 50},
  {"name": "Kol", "kind": "Integer"}, {"name": "DReg", "kind": "Date"},
  {"name": "Clock", "kind": "Time"}, {"name": "Stamp", "kind": "DateTime"}])";

// In code page 1251, case-sensitive order puts every capital before every small
// letter ("Ваза б" before "ваза"); ignoring case, "ваза" comes first.
const std::string kLine1 = R"({"RegN": 1, "Title": "ваза", "Kol": 5, "DReg": "2001-05-03", "Clock": "12:30:00.000", )"
                           R"("Stamp": "2001-05-03T12:30:00.000"})";
const std::string kLine2 = R"({"RegN": 2, "Title": "Ваза б", "Kol": 7, "DReg": "2001-05-04", "Clock": "08:00:00.000", )"
                           R"("Stamp": "2001-05-04T08:00:00.000"})";
// kLine3 and kLine4 carry the nulls: the first has no Clock or Stamp, and the second has no DReg.
// kLine4's Stamp is one millisecond after kLine1's.
const std::string kLine3 = R"({"RegN": 3, "Title": "Арка", "Kol": 9, "DReg": "1999-12-31", "Clock": null, )"
                           R"("Stamp": null})";
const std::string kLine4 = R"({"RegN": 4, "Title": "Bowl", "Kol": 2, "DReg": null, "Clock": "23:59:59.999", )"
                           R"("Stamp": "2001-05-03T12:30:00.001"})";

class ViewTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    WriteFile("schema.json", kSchema);
    WriteFile("records.jsonl", kLine1 + "\n" + kLine2 + "\n" + kLine3 + "\n" + kLine4 + "\n");
    ASSERT_EQ(Run({"create", Path("t.d"), "--schema", Path("schema.json"), "--records", Path("records.jsonl")}).Status, 0);
  }

  // Prepends the command and the fixture's table, so options holds only what follows the path.
  TRunResult Dump(std::vector<std::string> options) {
    options.insert(options.begin(), {"dump", Path("t.d")});
    return Run(options);
  }
  TRunResult Find(std::vector<std::string> options) {
    options.insert(options.begin(), {"find", Path("t.d")});
    return Run(options);
  }
};

// Puts a newline after each line, as dump and find do after each record.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST_F(ViewTest, DumpFollowsTheIndexAndItsSortOptions) {
  // By Title, the Latin "Bowl" comes before the Cyrillic titles. By Stamp;Kol, kLine3's null Stamp
  // comes first, then kLine1 and kLine4, a millisecond apart. By DReg descending, kLine4's null
  // comes last.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, Lines({kLine1, kLine2, kLine3, kLine4})},
      {{"--index", "Title"}, Lines({kLine4, kLine3, kLine2, kLine1})},
      {{"--index", "Title", "--descending"}, Lines({kLine1, kLine2, kLine3, kLine4})},
      {{"--index", "Title", "--ignore-case-order"}, Lines({kLine4, kLine3, kLine1, kLine2})},
      {{"--index", "Stamp;Kol"}, Lines({kLine3, kLine1, kLine4, kLine2})},
      {{"--index", "DReg", "--descending"}, Lines({kLine2, kLine1, kLine3, kLine4})},
  };
  for (const auto& [options, expected] : cases) {
    // options[1] is the value after the first option, such as the index text.
    SCOPED_TRACE(options.empty() ? "store order" : options[1]);
    const TRunResult r = Dump(options);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, expected);
  }
}

TEST_F(ViewTest, DumpShowsOnlyWhatTheFilterKeeps) {
  // "Kol > 5" keeps 7 and 9, and with the index on Kol descending, "Kol >= 5 and Kol < 9" gives 7
  // then 5. A null DReg counts as less than '2001-05-03', so kLine4 appears there. The quoted
  // 'Title' still works as the field name.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--filter", "Kol > 5"}, Lines({kLine2, kLine3})},
      {{"--filter", "Kol >= 5 and Kol < 9", "--index", "Kol", "--descending"}, Lines({kLine2, kLine1})},
      {{"--filter", "Title = 'ваза'"}, Lines({kLine1})},
      {{"--filter", "Title = 'ВАЗА'", "--filter-ignore-case"}, Lines({kLine1})},
      {{"--filter", "Title like 'ваза*'"}, Lines({kLine1, kLine2})},
      {{"--filter", "'Title' = 'Арка'"}, Lines({kLine3})},
      {{"--filter", "Kol > 1000"}, ""},
      // Dates and times as the dump writes them.
      {{"--filter", "DReg >= '2001-05-04'"}, Lines({kLine2})},
      {{"--filter", "DReg < '2001-05-03'"}, Lines({kLine3, kLine4})},
      {{"--filter", "Stamp > '2001-05-03T12:30:00.000'"}, Lines({kLine2, kLine4})},
      {{"--filter", "Clock = '23:59:59.999'"}, Lines({kLine4})},
  };
  for (const auto& [options, expected] : cases) {
    // options[1] is the filter text.
    SCOPED_TRACE(options[1]);
    const TRunResult r = Dump(options);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, expected);
  }
}

TEST_F(ViewTest, BadFiltersEndWithTheEnginesMessage) {
  // Each text must fail with the engine's message, both in dump and in find --all, with status 1
  // and nothing printed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Kol = 1 or Kol = 2", "Error in comparison expression"},
      {"Nope = 1", "Field Nope is not found"},
      {"Title = Kol", "Types of compared fields are not equal"},
      {"Title = 'x", "Unmatched quote"},
      {"DReg >= '03.05.2001'", "'03.05.2001' is not a date \"YYYY-MM-DD\" for the field DReg"},
      {"Kol > 'many'", "'many' is not a whole number for the field Kol"},
  };
  for (const auto& [filter, message] : cases) {
    SCOPED_TRACE(filter);
    for (const bool find : {false, true}) {
      const TRunResult r = find ? Find({"--all", "--filter", filter}) : Dump({"--filter", filter});
      EXPECT_EQ(r.Status, 1);
      EXPECT_EQ(r.Out, "");
      EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
    }
  }
}

TEST_F(ViewTest, FindLocatesByKeysOfEveryKind) {
  // With --partial, "Ар" matches "Арка" as a prefix, and "ВАЗА" needs --ignore-case to find
  // "ваза". In the last case the key is searched within the view, which is ordered by Title and
  // filtered to Kol > 5.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--keys", "RegN", "--values", "3"}, kLine3},
      {{"--keys", "Title", "--values", "\"Ваза б\""}, kLine2},
      {{"--keys", "Title", "--values", "[\"ВАЗА\"]", "--ignore-case"}, kLine1},
      {{"--keys", "Title", "--values", "\"Ар\"", "--partial"}, kLine3},
      {{"--keys", "DReg", "--values", "\"2001-05-04\""}, kLine2},
      {{"--keys", "Clock", "--values", "\"23:59:59.999\""}, kLine4},
      {{"--keys", "Stamp", "--values", "\"2001-05-03T12:30:00.001\""}, kLine4},
      {{"--keys", "Title;Kol", "--values", "[\"ваза\", 5]"}, kLine1},
      {{"--keys", "DReg", "--values", "[null]"}, kLine4},  // null in a list: an empty field
      {{"--keys", "Kol", "--values", "9", "--index", "Title", "--filter", "Kol > 5"}, kLine3},
  };
  for (const auto& [options, expected] : cases) {
    // options[3] is the --values text.
    SCOPED_TRACE(options[3]);
    const TRunResult r = Find(options);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, expected + "\n");
  }
}

TEST_F(ViewTest, FindWithoutAMatchPrintsNothingAndExitsWithThree) {
  // Each search misses: "ВАЗА" without --ignore-case, "ваз" without --partial, a date no record
  // has, and a bare null while every record has a Kol.
  const std::vector<std::vector<std::string>> cases = {
      {"--keys", "Title", "--values", "\"ВАЗА\""},
      {"--keys", "Title", "--values", "\"ваз\""},
      {"--keys", "DReg", "--values", "\"2001-05-05\""},
      {"--keys", "Kol", "--values", "null"},
  };
  for (const auto& options : cases) {
    SCOPED_TRACE(options[3]);
    const TRunResult r = Find(options);
    // Status 3 means nothing was found. It is not an error, so standard error stays empty.
    EXPECT_EQ(r.Status, 3) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "");
  }
}

// An empty text given for a text key finds a blank field, as the filter's
// Title = '' does: created from "" or from null, the field is blank.
TEST_F(ViewTest, FindWithAnEmptyTextFindsABlankField) {
  // Both blank records dump with a null Title, whether created from "" (RegN 5) or from null (RegN
  // 6), and with their missing fields null.
  const std::string blank1 = R"({"RegN": 5, "Title": null, "Kol": 1, "DReg": null, "Clock": null, "Stamp": null})";
  const std::string blank2 = R"({"RegN": 6, "Title": null, "Kol": 3, "DReg": null, "Clock": null, "Stamp": null})";
  WriteFile("blanks.jsonl", kLine1 + "\n" + R"({"RegN": 5, "Title": "", "Kol": 1})" + "\n" +
                                R"({"RegN": 6, "Title": null, "Kol": 3})" + "\n");
  ASSERT_EQ(Run({"create", Path("b.d"), "--schema", Path("schema.json"), "--records", Path("blanks.jsonl")}).Status, 0);
  // With two blank records, the plain key finds RegN 5, while ordering by Kol descending puts RegN
  // 6 first. The Title;Kol key picks RegN 6 by its Kol of 3.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--keys", "Title", "--values", "\"\""}, blank1},
      {{"--keys", "Title", "--values", "[\"\"]", "--ignore-case"}, blank1},
      {{"--keys", "Title", "--values", "[null]"}, blank1},
      {{"--keys", "Title;Kol", "--values", "[\"\", 3]"}, blank2},
      {{"--keys", "Title", "--values", "\"\"", "--index", "Kol", "--descending"}, blank2},
      {{"--all", "--filter", "Title = ''"}, blank1 + "\n" + blank2},
  };
  for (const auto& [options, expected] : cases) {
    // Built here because this test searches b.d, not the fixture's t.d.
    std::vector<std::string> args = {"find", Path("b.d")};
    SCOPED_TRACE(options.back());
    args.insert(args.end(), options.begin(), options.end());
    const TRunResult r = Run(args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, expected + "\n");
  }
}

TEST_F(ViewTest, FindAllPrintsEveryRecordTheFilterFindsInViewOrder) {
  // --all prints every record the filter keeps, in the order of the given index: Kol 9, then 7,
  // then 5.
  TRunResult r = Find({"--all", "--filter", "Kol > 4", "--index", "Kol", "--descending"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, Lines({kLine3, kLine2, kLine1}));
  // Here too, like matches regardless of letter case without --filter-ignore-case.
  r = Find({"--all", "--filter", "Title like 'ВАЗА*'"});
  EXPECT_EQ(r.Out, Lines({kLine1, kLine2}));
  r = Find({"--all", "--filter", "Kol > 1000"});
  // An empty --all result also exits with 3.
  EXPECT_EQ(r.Status, 3);
  EXPECT_EQ(r.Out, "");
}

// Matched as "?", a character outside the tables' code page would find what
// the user never asked for; it is refused as wrong usage instead.
TEST_F(ViewTest, TextsOutsideTheCodePageAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"dump", Path("t.d"), "--filter", "Title = '日本'"},
      {"dump", Path("t.d"), "--index", "Title;日"},
      {"find", Path("t.d"), "--keys", "Title", "--values", "\"ваза日\""},
      {"find", Path("t.d"), "--keys", "Title", "--values", "[\"\\u65e5\"]"},
      {"find", Path("t.d"), "--all", "--filter", "Title = '日'"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back());
    const TRunResult r = Run(args);
    // Status 2 is wrong usage, and the message points to --help.
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("--help"), std::string::npos) << r.Err;
  }
  EXPECT_NE(Run(cases[0]).Err.find("outside code page 1251"), std::string::npos);
}

TEST_F(ViewTest, WrongUsageOfFindAndTheViewOptions) {
  // Each wrong combination of options, or malformed --values, exits with 2 and names the problem
  // along with the command's help.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"find", Path("t.d")}, "missing --keys"},
      {{"find", Path("t.d"), "--keys", "Kol"}, "missing --values"},
      {{"find", Path("t.d"), "--all"}, "--all needs --filter"},
      {{"find", Path("t.d"), "--all", "--filter", "Kol > 1", "--keys", "Kol"}, "for one search"},
      {{"find", Path("t.d"), "--keys", "Kol;Title", "--values", "5"}, "1 value(s) for 2 key field(s)"},
      {{"find", Path("t.d"), "--keys", "Kol", "--values", "[1, 2]"}, "2 value(s) for 1 key field(s)"},
      {{"find", Path("t.d"), "--keys", "Kol", "--values", "{\"a\": 1}"}, "a key value is a number"},
      {{"find", Path("t.d"), "--keys", "Kol", "--values", "[1"}, "--values: "},
      {{"find", Path("t.d"), "--keys", "Kol", "--values", "1 2"}, "--values: "},
      {{"find", Path("t.d"), "--keys", "DReg", "--values", "\"3 May\""}, "takes a Date as \"YYYY-MM-DD\""},
      {{"dump", Path("t.d"), "--descending"}, "--descending needs --index"},
      {{"dump", Path("t.d"), "--filter-ignore-case"}, "--filter-ignore-case needs --filter"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    const TRunResult r = Run(args);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("Try 'kerbatool "), std::string::npos) << r.Err;
  }
}

TEST_F(ViewTest, FindHelpTellsTheExitStatusOfNothingFound) {
  // find --help exits 0 and lists status 3 among the exit statuses, and the general help lists the
  // find command.
  const TRunResult r = Run({"find", "--help"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_NE(r.Out.find("3 no record was found"), std::string::npos) << r.Out;
  EXPECT_NE(Run({"--help"}).Out.find("\n  find FILE "), std::string::npos);
}

}  // namespace
}  // namespace kerba::tool
