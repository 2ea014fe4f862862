// The logic behind kerbaview's export, clipboard, column filters, find and
// replace, going to a record and remembered settings, without a window.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "CellsText.h"
#include "ColumnFilterText.h"
#include "CsvText.h"
#include "RecordNumber.h"
#include "TableSettings.h"
#include "TextMatch.h"
#include "platform/Cp1251.h"
#include "platform/FormatSettings.h"

namespace kerbaview::test {
namespace {

using kerba::Cp1251ToUtf8;
using kerba::Utf8ToCp1251;

// ---- CSV ----------------------------------------------------------------------

struct CsvCase {
  const char* name;
  // The values are written here in UTF-8 and converted to code page 1251 in the loop below, so
  // AppendCsvLine always receives 1251 bytes; only the options decide what encoding reaches the
  // file.
  std::vector<std::string> valuesUtf8;
  char separator;
  TCsvEncoding encoding;
  std::string expected;  // bytes as written
};

// A field is quoted only when it holds the chosen separator, a quote, a line break, or a blank at
// either end; quotes inside are doubled. Every line ends in CR LF, and a line of one empty value
// is just that line end.
TEST(CsvTextTest, QuotesOnlyWhatMustBeQuotedAndWritesTheCodePage) {
  const CsvCase cases[] = {
      {"plain", {"a", "b c", ""}, ';', TCsvEncoding::ceUtf8, "a;b c;\r\n"},
      {"separator inside", {"a;b", "c,d"}, ';', TCsvEncoding::ceUtf8, "\"a;b\";c,d\r\n"},
      {"comma separator", {"a;b", "c,d"}, ',', TCsvEncoding::ceUtf8, "a;b,\"c,d\"\r\n"},
      {"quotes doubled", {"say \"hi\""}, ';', TCsvEncoding::ceUtf8, "\"say \"\"hi\"\"\"\r\n"},
      {"line breaks kept in one field", {"one\r\ntwo", "x"}, ';', TCsvEncoding::ceUtf8, "\"one\r\ntwo\";x\r\n"},
      {"blanks at the ends", {" lead", "trail "}, ';', TCsvEncoding::ceUtf8, "\" lead\";\"trail \"\r\n"},
      {"Cyrillic in UTF-8", {"Ёжиков"}, ';', TCsvEncoding::ceUtf8, "Ёжиков\r\n"},
      {"Cyrillic in 1251", {"Ёжиков"}, ';', TCsvEncoding::ceCp1251, "\xA8\xE6\xE8\xEA\xEE\xE2\r\n"},
      {"empty line of one empty value", {""}, ';', TCsvEncoding::ceUtf8, "\r\n"},
  };
  for (const CsvCase& c : cases) {
    TCsvOptions options;
    options.Separator = c.separator;
    options.Encoding = c.encoding;
    std::vector<std::string> values;
    // The conversion mirrors what the viewer holds in memory, so the 1251 case checks that its
    // bytes pass through unchanged while the UTF-8 case checks the conversion back.
    for (const std::string& v : c.valuesUtf8) values.push_back(Utf8ToCp1251(v));
    // The string is fresh for each case, so the comparison sees only the one line written.
    std::string out;
    AppendCsvLine(out, values, options);
    EXPECT_EQ(out, c.expected) << c.name;
  }
  // Excel knows a UTF-8 file by its byte order mark only.
  EXPECT_EQ(CsvPrologue({';', TCsvEncoding::ceUtf8, true}), "\xEF\xBB\xBF");
  // With code page 1251 the prologue stays empty even when the same third option is set, so only
  // UTF-8 files get a mark.
  EXPECT_EQ(CsvPrologue({';', TCsvEncoding::ceCp1251, true}), "");
}

// ---- Clipboard text -----------------------------------------------------------

TEST(CellsTextTest, RowsGoToTheClipboardAndBackUnchanged) {
  // The rows cover each case the text form must survive: an empty cell, Cyrillic, a line break, a
  // tab, a quote at the start and a quote in the middle.
  const QList<QStringList> rows = {{"plain", "", "Ёжиков"},
                                   {"two\nlines", "a\ttab", "\"quoted\" start"},
                                   {"mid \"quote\"", "x", "y"}};
  // The header list is written first, as a row of its own, with tabs between cells and a line feed
  // after each row.
  const QString text = CellsToText({"A", "B", "C"}, rows);
  EXPECT_TRUE(text.startsWith("A\tB\tC\n"));
  // A cell is quoted when it holds a line break or a tab or starts with a quote, and its quotes
  // are then doubled: `"quoted" start` becomes `"""quoted"" start"`.
  EXPECT_TRUE(text.contains("\"two\nlines\"\t\"a\ttab\"\t\"\"\"quoted\"\" start\"\n"));
  EXPECT_TRUE(text.contains("mid \"quote\"\tx\ty\n")) << "a quote inside a cell needs no quoting";
  // The round trip gives four rows, the header and then the three data rows, each identical to
  // what went in.
  QList<QStringList> back = TextToCells(text);
  ASSERT_EQ(back.size(), 4);
  EXPECT_EQ(back.takeFirst(), QStringList({"A", "B", "C"}));
  EXPECT_EQ(back, rows);
}

TEST(CellsTextTest, ReadsWhatSpreadsheetsPutOnTheClipboard) {
  struct Case {
    const char* name;
    QString text;
    QList<QStringList> cells;
  };
  // A line end after the last row adds no empty row, CR LF and LF both end a row, a CR LF inside
  // quotes stays in the cell, and empty text gives no rows at all.
  const Case cases[] = {
      {"Excel: CR LF and a last line end", "1\t2\r\n3\t4\r\n", {{"1", "2"}, {"3", "4"}}},
      {"no last line end", "1\t2\n3", {{"1", "2"}, {"3"}}},
      {"one cell", "x", {{"x"}}},
      {"empty cells kept", "\t\n", {{"", ""}}},
      {"quoted cell with a line break", "\"a\r\nb\"\tc\n", {{"a\r\nb", "c"}}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToCells(c.text), c.cells) << c.name;
}

// ---- Column filters ---------------------------------------------------------------

class ColumnFilterTextTest : public ::testing::Test {
 protected:
  // The condition texts below depend on the shared format settings, so SetUp fixes a comma as the
  // decimal separator and dd.mm.yyyy dates; the saved copy lets TearDown put the old settings back
  // for later tests.
  void SetUp() override {
    saved_ = kerba::FormatSettings();
    kerba::TFormatSettings& fs = kerba::FormatSettings();
    fs.DecimalSeparator = ',';
    fs.DateSeparator = '.';
    fs.ShortDateFormat = "dd/mm/yyyy";
  }
  void TearDown() override { kerba::FormatSettings() = saved_; }
  kerba::TFormatSettings saved_;
};

TEST_F(ColumnFilterTextTest, BuildsQuotedConditionsAndRefusesWhatIsNoValueOfTheField) {
  // These are the names a constant is checked against: "= qty" is refused because it equals "Qty"
  // when case is ignored. The Cyrillic name is held in 1251, like every name the engine returns.
  const std::vector<std::string> tableFields = {"Name", "Qty", "Price", "Born", "Active", Utf8ToCp1251("Имя"), "Photo"};
  struct Case {
    const char* name;
    TColumnFilterField field;
    const char* box;
    const char* condition;  // UTF-8; empty with an error
    const char* error;      // a part of the error
  };
  using kerba::ftBoolean;
  using kerba::ftDate;
  using kerba::ftFloat;
  using kerba::ftGraphic;
  using kerba::ftInteger;
  using kerba::ftString;
  // A box with no operator becomes LIKE '%…%' unless it holds a * of its own, a bare = or <>
  // compares with NULL, and single quotes are doubled so the whole rest of the box stays one
  // literal. Numbers and dates are written anew in the locale's form: " > 007 " gives 7, 99990.5
  // gives '99990,5', and 2005-01-31 gives '31.01.2005'. The yes and no words are accepted in any
  // case, and picture fields refuse any box.
  const Case cases[] = {
      {"empty box", {"Name", ftString}, "   ", "", ""},
      {"text contains", {"Name", ftString}, "mit", "'Name' LIKE '%mit%'", ""},
      {"a pattern of its own", {"Name", ftString}, "S*h", "'Name' LIKE 'S*h'", ""},
      {"quote doubled", {"Name", ftString}, "O'Brien", "'Name' LIKE '%O''Brien%'", ""},
      {"an open quote stays inside", {"Name", ftString}, "= x' OR 'a", "'Name' = 'x'' OR ''a'", ""},
      {"text compared", {"Name", ftString}, ">= B", "'Name' >= 'B'", ""},
      {"Cyrillic field name", {Utf8ToCp1251("Имя"), ftString}, "Ёж", "'Имя' LIKE '%Ёж%'", ""},
      {"empty values", {"Name", ftString}, "=", "'Name' = NULL", ""},
      {"values not empty", {"Qty", ftInteger}, "<>", "'Qty' <> NULL", ""},
      {"integer written anew", {"Qty", ftInteger}, " > 007 ", "'Qty' > 7", ""},
      {"negative integer", {"Qty", ftInteger}, "-5", "'Qty' = -5", ""},
      {"no integer", {"Qty", ftInteger}, "> abc", "", "«abc» — не целое число (поле «Qty»)"},
      {"operator without value", {"Qty", ftInteger}, ">", "", "После «>» нет значения"},
      {"decimal comma", {"Price", ftFloat}, "< 99990,5", "'Price' < '99990,5'", ""},
      {"decimal point too", {"Price", ftFloat}, "< 99990.5", "'Price' < '99990,5'", ""},
      {"no number", {"Price", ftFloat}, "дорого", "", "не число"},
      {"date in the locale", {"Born", ftDate}, ">= 31.01.2005", "'Born' >= '31.01.2005'", ""},
      {"date in ISO form", {"Born", ftDate}, ">= 2005-01-31", "'Born' >= '31.01.2005'", ""},
      {"no date", {"Born", ftDate}, "вчера", "", "не дата"},
      {"Boolean yes", {"Active", ftBoolean}, "да", "'Active' = TRUE", ""},
      {"Boolean no", {"Active", ftBoolean}, "<> Нет", "'Active' <> FALSE", ""},
      {"no Boolean", {"Active", ftBoolean}, "может быть", "", "не «Да» и не «Нет»"},
      {"a constant that names a field", {"Name", ftString}, "= qty", "", "совпадает с именем поля"},
      {"pictures", {"Photo", ftGraphic}, "x", "", "отбирать нельзя"},
  };
  for (const Case& c : cases) {
    std::string condition;
    std::string error;
    // The box goes in as 1251 bytes, and the condition comes back in 1251, so it is converted to
    // UTF-8 before it is compared.
    const bool ok = ColumnCondition(c.field, Utf8ToCp1251(c.box), tableFields, condition, error);
    // The call must succeed exactly when the case expects no error.
    EXPECT_EQ(ok, std::string(c.error).empty()) << c.name << ": " << error;
    EXPECT_EQ(Cp1251ToUtf8(condition), c.condition) << c.name;
    // Searching for an empty string finds it at position 0, so for cases with no expected error
    // this check passes whatever the error text holds.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
}

TEST(ColumnFilterCombineTest, TheBoxesComeBeforeTheExpression) {
  // Non-empty boxes are joined with AND in the order given, empty ones are skipped, and the
  // expression is trimmed and comes last; with nothing at all the result is empty.
  EXPECT_EQ(CombineFilter({"'A' = 1", "", "'B' LIKE '%x%'"}, "  C > 2 "), "'A' = 1 AND 'B' LIKE '%x%' AND C > 2");
  EXPECT_EQ(CombineFilter({}, "C > 2"), "C > 2");
  EXPECT_EQ(CombineFilter({"'A' = 1"}, " "), "'A' = 1");
  EXPECT_EQ(CombineFilter({}, ""), "");
}

// ---- Find and replace ---------------------------------------------------------------

TEST(TextMatchTest, MatchesWholeBeginningOrPart) {
  struct Case {
    const char* text;
    const char* wanted;
    TMatchMode mode;
    bool caseInsensitive;
    bool matches;
  };
  // mmWhole needs equal texts, mmPrefix needs the wanted text at the start, and mmContains needs
  // it anywhere. Ignoring case also folds Cyrillic in 1251, Ё included, and an empty wanted text
  // matches with mmContains, and with mmWhole only empty text.
  const Case cases[] = {
      {"Smith", "Smith", TMatchMode::mmWhole, false, true},
      {"Smith", "smith", TMatchMode::mmWhole, false, false},
      {"Smith", "smith", TMatchMode::mmWhole, true, true},
      {"Smith", "Smi", TMatchMode::mmWhole, false, false},
      {"Smith", "Smi", TMatchMode::mmPrefix, false, true},
      {"Smith", "mit", TMatchMode::mmPrefix, false, false},
      {"Smith", "MIT", TMatchMode::mmContains, true, true},
      {"Ёжиков", "ЁЖИК", TMatchMode::mmContains, true, true},
      {"ёжиков", "Ёж", TMatchMode::mmContains, false, false},
      {"", "", TMatchMode::mmWhole, false, true},
      {"x", "", TMatchMode::mmContains, false, true},
  };
  // Both texts are converted to 1251, as the grid's values are held in that code page.
  for (const Case& c : cases)
    EXPECT_EQ(TextMatches(Utf8ToCp1251(c.text), Utf8ToCp1251(c.wanted), c.mode, c.caseInsensitive), c.matches)
        << c.text << " / " << c.wanted;
}

// ReplaceText changes the text in place and returns how many replacements it made.
TEST(TextMatchTest, ReplacesEveryOccurrenceOrTheWholeValue) {
  struct Case {
    const char* text;
    const char* find;
    const char* replacement;
    TMatchMode mode;
    bool caseInsensitive;
    const char* result;
    int count;
  };
  // Matches do not overlap and the search goes on after each replacement: in "aaa" the "aa" at the
  // start is replaced and the "a" left over is no match, so "aa" with a count of 1. "ab" gives
  // "abb" once, because the inserted "b" is not searched again. An empty search text replaces
  // nothing, and mmWhole replaces the whole value only when all of it matches.
  const Case cases[] = {
      {"икона, Икона", "икона", "образ", TMatchMode::mmContains, true, "образ, образ", 2},
      {"икона, Икона", "икона", "образ", TMatchMode::mmContains, false, "образ, Икона", 1},
      {"aaa", "aa", "a", TMatchMode::mmContains, false, "aa", 1},
      {"ab", "b", "bb", TMatchMode::mmContains, false, "abb", 1},
      {"abc", "", "x", TMatchMode::mmContains, false, "abc", 0},
      {"abc", "ABC", "x", TMatchMode::mmWhole, true, "x", 1},
      {"abcd", "abc", "x", TMatchMode::mmWhole, false, "abcd", 0},
  };
  for (const Case& c : cases) {
    std::string text = Utf8ToCp1251(c.text);
    EXPECT_EQ(ReplaceText(text, Utf8ToCp1251(c.find), Utf8ToCp1251(c.replacement), c.mode, c.caseInsensitive),
              c.count)
        << c.text;
    EXPECT_EQ(Cp1251ToUtf8(text), c.result) << c.text;
  }
}

// ---- Going to a record ------------------------------------------------------------------

TEST(RecordNumberTest, ReadsANumberInsideTheView) {
  struct Case {
    const char* text;
    int count;
    int row;  // -1: refused
    const char* error;
  };
  // The number typed is 1-based and the row returned 0-based: "5" of 5 records gives row 4. Blanks
  // at the ends are ignored and a blank between groups of digits is accepted, so "1 000" gives
  // 999. An empty table gets its own message before any number is checked.
  const Case cases[] = {
      {"1", 5, 0, ""},
      {" 5 ", 5, 4, ""},
      {"1 000", 2000, 999, ""},
      {"6", 5, -1, "Нет записи с номером 6: записи пронумерованы от 1 до 5"},
      {"0", 5, -1, "Нет записи с номером 0"},
      {"-1", 5, -1, "Нет записи с номером -1"},
      {"пять", 5, -1, "«пять» — не номер записи"},
      {"", 5, -1, "не номер записи"},
      {"1", 0, -1, "В таблице нет записей"},
  };
  for (const Case& c : cases) {
    // The row is checked only when the number is accepted; for refused input its value is not part
    // of the contract.
    int row = -1;
    QString error;
    EXPECT_EQ(ParseRecordNumber(QString::fromUtf8(c.text), c.count, row, error), c.row >= 0) << c.text;
    if (c.row >= 0) {
      EXPECT_EQ(row, c.row) << c.text;
    }
    // An empty expected text is contained in any message, so the first case only checks that
    // parsing succeeds.
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << c.text << ": " << error.toStdString();
  }
}

// ---- Remembered settings -------------------------------------------------------------------

TEST(TableSettingsTest, SettingsOfEachTableAndTheRecentFilesComeBack) {
  // The temporary directory is removed at the end of the test, together with the ini file and the
  // table paths under it.
  QTemporaryDir dir;
  QSettings settings(dir.filePath("kerbaview.ini"), QSettings::IniFormat);
  const QString people = dir.filePath("people.d");
  // Settings are kept per table path; this path, in a Cyrillic folder, is never saved, so it must
  // come back as the defaults.
  const QString other = dir.filePath("каталог/other.d");
  // A table with nothing saved loads as a default-constructed TTableSettings, not as an error.
  EXPECT_EQ(LoadTableSettings(settings, people), TTableSettings());

  TTableSettings kept;
  kept.ColumnWidths = {{"Name", 120}, {"Имя", 80}};
  kept.SortFields = {"Name", "Qty"};
  kept.SortDescending = true;
  kept.SortCaseInsensitive = true;
  kept.Filter = "Qty > 5";
  kept.FilterCaseInsensitive = true;
  // Quotes and Cyrillic in names and boxes must survive the ini format unchanged.
  kept.ColumnFilters = {{"Name", "= O'Brien"}, {"Имя", "Ёж"}};
  SaveTableSettings(settings, people, kept);
  // sync writes the file, and a second QSettings on the same file makes the load read from disk
  // rather than from the first object's cache.
  settings.sync();
  QSettings reread(dir.filePath("kerbaview.ini"), QSettings::IniFormat);
  EXPECT_EQ(LoadTableSettings(reread, people), kept);
  EXPECT_EQ(LoadTableSettings(reread, other), TTableSettings()) << "another table has its own";

  // The newest add goes first: re-adding t5 moves it to the front instead of adding a copy, the
  // loop's last file follows it, and the oldest, t0, has fallen off the end.
  for (int i = 0; i < kRecentFileCount + 2; ++i) AddRecentFile(reread, dir.filePath(QString("t%1.d").arg(i)));
  AddRecentFile(reread, dir.filePath("t5.d"));
  const QStringList recent = RecentFiles(reread);
  ASSERT_EQ(recent.size(), kRecentFileCount);
  EXPECT_EQ(recent.first(), dir.filePath("t5.d"));
  EXPECT_EQ(recent.count(dir.filePath("t5.d")), 1);
  // The loop's last file is t9 only when kRecentFileCount is 8.
  EXPECT_EQ(recent[1], dir.filePath("t9.d"));
  EXPECT_FALSE(recent.contains(dir.filePath("t0.d")));
  RemoveRecentFile(reread, dir.filePath("t5.d"));
  EXPECT_FALSE(RecentFiles(reread).contains(dir.filePath("t5.d")));
}

}  // namespace
}  // namespace kerbaview::test
