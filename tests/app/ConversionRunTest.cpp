/*
 * Tests TConversionRun. It checks the inputs, reads the old table and writes the new one through
 * two FakeConversionTable objects, copies records under per-field rules, exports pictures to files
 * and stores their paths, copies lists and logs a summary. Everything the user would see goes
 * through a RecordingHost. The fixture creates real folders and files where the run looks for the
 * tables, so its file checks pass, while the fakes supply fields and records and record every call
 * made on them. Tests compare messages, focus targets, log lines, block states and the fakes' call
 * sequences.
 */
#include "ConversionRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "FakeConversionTable.h"
#include "ImageExport.h"
#include "JpegSamples.h"
#include "RecordingHost.h"
#include "TestFiles.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/UiHooks.h"

namespace kavri::test {
namespace {

using Lines = std::vector<std::string>;
using K = TMessageKind;
using F = TFocusTarget;

class ConversionRunTest : public ::testing::Test {
 public:
  ConversionRunTest() {
    inputs.PathFrom = dir / "old";
    inputs.PathImg = dir / "img";
    inputs.PathTo = dir / "new";
    // Only the files' presence matters to the run's checks; fields and records come from from and
    // to.
    WriteFile(Native(inputs.PathFrom + "/Table/delmo2table.d"), "old table");
    WriteFile(Native(inputs.PathTo + "/Table/delmo3table.d"), "new table");
    std::filesystem::create_directories(inputs.PathImg);
    // Both tables get the same field names, so every old field has a new one to go to.
    from.fields = to.fields = CatalogueFieldNames();
  }
  TRunResult Run() {
    // Each call builds a fresh TConversionRun over the fixture's host and fakes, so one test can
    // run several times. VolumeSpaceOf is replaced only when a test set space.
    TConversionRun run(host, from, to);
    if (space) run.VolumeSpaceOf = space;
    TRunOptions options;
    options.LogFile = LogFile();
    return run.Execute(inputs, options);
  }
  std::string LogFile() const { return Native(inputs.PathTo + "/Log/run.log"); }
  // The window's last line: the log's file.
  std::string LogLine() const { return "Журнал: " + LogFile(); }
  std::string Summary(int records, int pictures, int lists) const {
    return "Скопировано записей: " + std::to_string(records) + ". Записано файлов изображений: " +
           std::to_string(pictures) + ", в каталог " + inputs.PathImg + ". Скопировано списков: " +
           std::to_string(lists) + ".";
  }
  std::string PicturesLeft(int pictures) const {
    return "Записано файлов изображений: " + std::to_string(pictures) + ", в каталог " + inputs.PathImg + ".";
  }
  FakeRecord& NewRecord(size_t i) { return to.records.at(i); }

  TempDir dir;
  TConversionInputs inputs;
  RecordingHost host;
  FakeConversionTable from;
  FakeConversionTable to;
  std::function<std::optional<TVolumeSpace>(const std::string&)> space;
};

// Each case breaks a copy of the inputs and expects exactly one error, focused on the faulty
// input. In the "no new folder" case the old folder is also broken, yet the missing new folder is
// reported: all emptiness checks come before any existence check.
TEST_F(ConversionRunTest, ChecksTheInputsInOrderAndStopsAtTheFirstFailure) {
  const struct {
    const char* name;
    std::function<void(TConversionInputs&)> change;
    const char* message;
    F focus;
  } cases[] = {
      {"all empty", [](auto& in) { in = {}; }, "Не указан каталог программы Kavri v2.x.", F::ftFrom},
      {"no image folder", [](auto& in) { in.PathImg.clear(); in.PathTo.clear(); },
       "Не указан каталог для сохранения изображений.", F::ftImg},
      {"no new folder", [](auto& in) { in.PathTo.clear(); in.PathFrom += "/missing"; },
       "Не указан каталог программы Kavri v3.x.", F::ftTo},
      {"old table missing", [](auto& in) { in.PathFrom += "/missing"; in.PathTo += "/missing"; },
       "Неверно указан каталог программы Kavri v2.x.", F::ftFrom},
      {"new table missing", [](auto& in) { in.PathTo += "/missing"; },
       "Неверно указан каталог программы Kavri v3.x.", F::ftTo},
      {"old table is a folder", [this](auto& in) { in.PathFrom = dir / "folder"; },
       "Неверно указан каталог программы Kavri v2.x.", F::ftFrom},
  };
  // A folder named like the old table file makes the existence check tell files from folders.
  std::filesystem::create_directories(dir / "folder/Table/delmo2table.d");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TConversionInputs changed = inputs;
    c.change(changed);
    // A fresh host holding an earlier log line shows that a refused run clears the log. Fresh
    // fakes show neither table is touched.
    RecordingHost host;
    host.log = {"earlier run"};
    FakeConversionTable from, to;
    EXPECT_EQ(TConversionRun(host, from, to).Execute(changed), TRunResult::rrRefused);
    EXPECT_EQ(host.messages, (std::vector<RecordedMessage>{{K::mkError, c.message}}));
    EXPECT_EQ(host.focus, std::vector<F>{c.focus});
    EXPECT_TRUE(host.log.empty());
    EXPECT_TRUE(host.blocks.empty());
    EXPECT_TRUE(from.calls.empty());
    EXPECT_TRUE(to.calls.empty());
  }
}

TEST_F(ConversionRunTest, TheImageFolderIsNeverTestedForExistence) {
  inputs.PathImg = dir / "no such folder";
  EXPECT_EQ(Run(), TRunResult::rrDone);
}

TEST_F(ConversionRunTest, CopiesRecordsSavesAndFinishes) {
  from.records = {OldCatalogueRecord("1"), OldCatalogueRecord("2")};
  from.records[1]["Title"] = FakeValue::Str(kerba::Utf8ToCp1251("Ваза"));
  inputs.ListFrom = inputs.ListForma = inputs.ListKol = true;
  WriteFile(Native(inputs.PathFrom + "/spiski/forma.txt"), "forma");
  // fileBytes drive the byte progress of reading each table. As the expected steps show, the old
  // one's 4000 bytes are reported in steps of 2000.
  from.fileBytes = 4000;
  to.fileBytes = 400;

  EXPECT_EQ(Run(), TRunResult::rrDone);

  ASSERT_EQ(to.records.size(), 2u);
  EXPECT_EQ(NewRecord(0)["RegN"], FakeValue::Str("1"));
  EXPECT_EQ(NewRecord(1)["Title"], FakeValue::Str(kerba::Utf8ToCp1251("Ваза")));
  const std::string newTable = Native(inputs.PathTo + "/Table/delmo3table.d");
  EXPECT_EQ(to.calls, (Lines{"SetLocation " + Native(inputs.PathTo + "/Table/") + " delmo3table.d", "Open", "Append", "Post",
                             "Append", "Post", "SaveToFile " + newTable, "CommitChanges", "SaveChanges",
                             // The proof reads the new table again from its file.
                             "Close", "Open", "Close"}));
  EXPECT_EQ(from.calls,
            (Lines{"SetLocation " + Native(inputs.PathFrom + "/Table/") + " delmo2table.d", "Open", "Close"}));
  // Each list gets a line and a blank separator. from.txt and kol.txt are missing and only
  // forma.txt exists, so the summary counts one list.
  EXPECT_EQ(host.log, (Lines{"Каталог скопирован.", "",
                             "Файл from.txt со списком \"Источник поступления\" отсутствует.", "",
                             "Список \"Форма поступления\" скопирован.", "",
                             "Файл kol.txt со списком \"Коллекция\" отсутствует.", "", Summary(2, 0, 1),
                             "Сверка: 2 записи, 0 изображений, расхождений нет.", LogLine()}));
  EXPECT_EQ(host.blocks, (std::vector<bool>{false, true}));
  EXPECT_EQ(host.resets, 1);
  EXPECT_EQ(host.messages, (std::vector<RecordedMessage>{{K::mkInformation, "Работа завершена."}}));
  EXPECT_EQ(host.focus, std::vector<F>{F::ftCancel});
  EXPECT_EQ(host.clears, 1);
  // Progress of reading both tables (bytes, then records), of looking at the
  // old records, of the copy record by record and of the write.
  using S = TProgressStage;
  using Step = RecordingHost::Step;
  const auto& steps = host.progress;
  const std::vector<Step> expected = {{S::psReadOld, 2000, 4000}, {S::psReadOld, 4000, 4000}, {S::psParseOld, 2, 2},
                                      {S::psReadNew, 400, 400},   {S::psCheck, 2, 2},         {S::psCopy, 0, 2},
                                      {S::psCopy, 1, 2},          {S::psCopy, 2, 2},          {S::psWrite, 100, 100}};
  // Advancing only on a match makes the expected steps a subsequence. Other steps may come between
  // them, but order and presence must hold.
  size_t at = 0;
  for (const Step& step : steps)
    if (at < expected.size() && step == expected[at]) ++at;
  EXPECT_EQ(at, expected.size()) << "progress step " << at << " missing or out of order";
  EXPECT_GE(host.progressEnds, 1);
}

// The folder and file are found whatever their letter case, and SetLocation is given the names as
// they are on disk.
TEST_F(ConversionRunTest, TablesAreFoundWhateverTheLetterCaseOfTheirNames) {
  std::filesystem::remove_all(Native(inputs.PathFrom + "/Table"));
  WriteFile(Native(inputs.PathFrom + "/TABLE/Delmo2Table.D"), "old table");
  from.records = {OldCatalogueRecord("1")};
  EXPECT_EQ(Run(), TRunResult::rrDone);
  EXPECT_EQ(from.calls.front(), "SetLocation " + Native(inputs.PathFrom + "/TABLE/") + " Delmo2Table.D");
}

// A new table that already has records is refused after both tables were opened. Both are closed,
// nothing is appended or saved, and lists are not copied.
TEST_F(ConversionRunTest, NonEmptyNewTableIsLeftUntouched) {
  from.records = {OldCatalogueRecord("1")};
  to.records = {OldCatalogueRecord("existing")};
  inputs.ListFrom = true;
  WriteFile(Native(inputs.PathFrom + "/spiski/from.txt"), "list");

  EXPECT_EQ(Run(), TRunResult::rrRefused);

  EXPECT_EQ(host.messages,
            (std::vector<RecordedMessage>{{K::mkError, "Конечный файл delmo3table.d не должен содержать записей."}}));
  EXPECT_TRUE(host.focus.empty());
  EXPECT_EQ(host.blocks, (std::vector<bool>{false, true}));
  EXPECT_EQ(host.resets, 0);
  EXPECT_FALSE(to.Called("Append"));
  EXPECT_FALSE(to.Called("SaveToFile"));
  EXPECT_TRUE(to.Called("Close"));
  EXPECT_TRUE(from.Called("Close"));
  EXPECT_FALSE(Exists(Native(inputs.PathTo + "/spiski")));
  EXPECT_EQ(host.log, Lines{LogLine()});
}

// With no records the new table is never saved or committed, yet the list is still copied. The log
// then starts with a blank line instead of "Каталог скопирован.".
TEST_F(ConversionRunTest, OldTableWithoutRecordsWritesNothingButCopiesLists) {
  inputs.ListKol = true;
  WriteFile(Native(inputs.PathFrom + "/spiski/kol.txt"), "kol");
  EXPECT_EQ(Run(), TRunResult::rrDone);
  EXPECT_FALSE(to.Called("SaveToFile"));
  EXPECT_FALSE(to.Called("SaveChanges"));
  EXPECT_FALSE(to.Called("CommitChanges"));
  EXPECT_EQ(host.log, (Lines{"", "Список \"Коллекция\" скопирован.", "", Summary(0, 0, 1),
                             "Сверка: 0 записей, 0 изображений, расхождений нет.", LogLine()}));
  EXPECT_EQ(host.messages.back().text, "Работа завершена.");
}

// Every new field defaults to "appended", so a case whose expected value is keep proves the
// default was left in place. For example, Material keeps the default for Null and "" but copies "
// ", while DAct keeps it for Null but copies "".
TEST_F(ConversionRunTest, FieldRules) {
  const FakeValue keep = FakeValue::Str("appended");
  const FakeValue null{};
  const FakeValue empty = FakeValue::Str("");
  const FakeValue blank = FakeValue::Str(" ");
  const FakeValue text = FakeValue::Str("text");
  const FakeValue number = FakeValue::Num(42);
  // Old value -> value of the new field, for each kind of rule.
  const struct {
    const char* field;
    FakeValue old;
    FakeValue expected;
  } cases[] = {
      {"Title", null, null},        {"Title", empty, empty},      {"Title", text, text},
      {"Kolvo", null, null},        {"Kolvo", number, number},    {"AppDate", null, null},
      {"Material", null, keep},     {"Material", empty, keep},    {"Material", blank, blank},
      {"Material", text, text},     {"Kol", empty, keep},         {"Forma", text, text},
      {"DAct", null, keep},         {"DAct", number, number},     {"DAct", empty, empty},
      {"DReg", null, keep},         {"Note", null, keep},         {"Note", empty, empty},
  };
  for (const std::string& field : CatalogueFieldNames()) to.defaults[field] = keep;
  for (const auto& c : cases) {
    // Each case gets its own record, so record i of the new table answers case i.
    FakeRecord record = OldCatalogueRecord("1");
    record[c.field] = c.old;
    from.records.push_back(record);
  }
  EXPECT_EQ(Run(), TRunResult::rrDone);
  ASSERT_EQ(to.records.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(NewRecord(i)[cases[i].field], cases[i].expected) << cases[i].field << " case " << i;
    EXPECT_EQ(NewRecord(i)["RegN"], FakeValue::Str("1"));
    // Fields whose old value is Null and whose rule skips Null keep their defaults.
    EXPECT_EQ(NewRecord(i)["Tech"], keep);
    EXPECT_EQ(NewRecord(i)["Img1"], keep);
  }
}

TEST_F(ConversionRunTest, EveryTextRuleField) {
  for (const char* field : {"Material", "Tech", "Razmer", "Mass", "Descr", "Datir", "Sost", "Act", "From",
                            "Forma", "Kol"}) {
    // Records alternate, so for field k the record at 2k has the field's own name and the one at
    // 2k+1 has the empty text, which must keep the default.
    FakeRecord present = OldCatalogueRecord("1");
    present[field] = FakeValue::Str(field);
    FakeRecord absent = OldCatalogueRecord("2");
    absent[field] = FakeValue::Str("");
    from.records.push_back(present);
    from.records.push_back(absent);
    to.defaults[field] = FakeValue::Str("default");
  }
  EXPECT_EQ(Run(), TRunResult::rrDone);
  size_t i = 0;
  for (const char* field : {"Material", "Tech", "Razmer", "Mass", "Descr", "Datir", "Sost", "Act", "From",
                            "Forma", "Kol"}) {
    EXPECT_EQ(NewRecord(i)[field], FakeValue::Str(field)) << field;
    EXPECT_EQ(NewRecord(i + 1)[field], FakeValue::Str("default")) << field;
    i += 2;
  }
}

TEST_F(ConversionRunTest, ErrorStopsTheRunAndTheLogSaysWhyAndWhatWasLeft) {
  const std::string oldTable = Native(inputs.PathFrom + "/Table/delmo2table.d");
  const std::string newTable = Native(inputs.PathTo + "/Table/delmo3table.d");
  // This is the engine's conversion error text. It reaches both the exception and the log
  // unchanged.
  const std::string convert = "Could not convert variant of type (String) into type (Double)";
  const struct {
    const char* name;
    std::function<void(ConversionRunTest&)> arrange;
    std::string error;
    Lines log;
  } cases[] = {
      {"non-text value in a text-rule field",
       [](ConversionRunTest& t) { t.from.records[1]["Sost"] = FakeValue::Num(5); },
       "Ошибка в записи 2 (RegN \"2\") таблицы delmo2table.d: " + convert,
       {"Ошибка в записи 2 (RegN \"2\"), конвертация прервана.", "Ошибка: " + convert}},
      {"number in a picture field that is no BLOB",
       [](ConversionRunTest& t) { t.from.records[2]["Img2"] = FakeValue::Num(5); },
       "Ошибка в записи 3 (RegN \"3\") таблицы delmo2table.d: " + convert,
       {"Ошибка в записи 3 (RegN \"3\"), конвертация прервана.", "Ошибка: " + convert}},
      {"RegN that is outside text", [](ConversionRunTest& t) {
         // Markup in RegN is quoted as it stands, in both the error and the log.
         t.from.records[1]["RegN"] = FakeValue::Str("<i>x</i>");
         t.from.records[1]["Sost"] = FakeValue::Num(5);
       },
       "Ошибка в записи 2 (RegN \"<i>x</i>\") таблицы delmo2table.d: " + convert,
       {"Ошибка в записи 2 (RegN \"<i>x</i>\"), конвертация прервана.", "Ошибка: " + convert}},
      {"field missing from the new table",
       [](ConversionRunTest& t) { t.to.fields.erase(std::find(t.to.fields.begin(), t.to.fields.end(), "Kolvo")); },
       "Ошибка в записи 1 (RegN \"1\") таблицы delmo2table.d: Field 'Kolvo' not found",
       {"Ошибка в записи 1 (RegN \"1\"), конвертация прервана.", "Ошибка: Field 'Kolvo' not found"}},
      // The engine names its component; the user knows the table by its file.
      {"old table cannot be opened",
       [](ConversionRunTest& t) {
         t.from.onOpen = [] { throw kerba::Exception("TableFrom: Error opening table: damaged"); };
       },
       "Не удалось открыть таблицу delmo2table.d программы Kavri v2.x (" + oldTable + "): Error opening table: damaged",
       {"Ошибка: Не удалось открыть таблицу delmo2table.d программы Kavri v2.x (" + oldTable +
        "): Error opening table: damaged"}},
      {"new table cannot be opened",
       [](ConversionRunTest& t) { t.to.onOpen = [] { throw kerba::Exception("TableTo: Error opening file x"); }; },
       "Не удалось открыть таблицу delmo3table.d программы Kavri v3.x (" + newTable + "): Error opening file x",
       {"Ошибка: Не удалось открыть таблицу delmo3table.d программы Kavri v3.x (" + newTable +
        "): Error opening file x"}},
      {"new table cannot be saved",
       [](ConversionRunTest& t) {
         t.to.onSave = [] { throw kerba::EInOutError("Cannot write file \"x\". No space left on device"); };
       },
       "Не удалось записать таблицу delmo3table.d (" + newTable + "): Cannot write file \"x\". No space left on device",
       {"Ошибка: Не удалось записать таблицу delmo3table.d (" + newTable +
        "): Cannot write file \"x\". No space left on device"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost freshHost;
    FakeConversionTable freshFrom, freshTo;
    // Swapping fresh objects into the fixture makes Run use them. Each case starts clean, with
    // three old records and the from list requested.
    std::swap(host, freshHost);
    std::swap(from, freshFrom);
    std::swap(to, freshTo);
    from.fields = to.fields = CatalogueFieldNames();
    from.records = {OldCatalogueRecord("1"), OldCatalogueRecord("2"), OldCatalogueRecord("3")};
    inputs.ListFrom = true;
    c.arrange(*this);
    try {
      Run();
      FAIL() << "no error";
    } catch (const EConversionError& e) {
      // Messages are held in the table's code page, so they are converted to UTF-8 before
      // comparing.
      EXPECT_EQ(kerba::Cp1251ToUtf8(e.Message), c.error);
    }
    // Every failed run ends its log the same way: no pictures written, the new table unchanged,
    // and the log file's line.
    Lines log = c.log;
    log.push_back(PicturesLeft(0));
    log.push_back("Файл delmo3table.d не изменён.");
    log.push_back(LogLine());
    EXPECT_EQ(host.log, log);
    // Both tables closed, the records appended in memory dropped, the inputs
    // enabled again: Enter starts a new run from the files as they are.
    EXPECT_EQ(host.blocks, (std::vector<bool>{false, true}));
    EXPECT_TRUE(from.Called("Close"));
    EXPECT_TRUE(to.Called("Close"));
    EXPECT_TRUE(to.records.empty());
    EXPECT_FALSE(to.Called("SaveChanges"));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.focus.empty());
    EXPECT_FALSE(Exists(Native(inputs.PathTo + "/spiski")));
  }
}

TEST_F(ConversionRunTest, ErrorAfterTheNewTableWasWrittenSaysSo) {
  from.records = {OldCatalogueRecord("1")};
  from.records[0]["Img1"] = FakeValue::Bytes(MakeJpeg(8, 8, false));
  // A plain file where the list folder goes makes the list step fail after the new table is saved.
  // The log then says the table was written and one picture exists.
  WriteFile(Native(inputs.PathTo + "/spiski"), "a file where the list folder goes");
  try {
    Run();
    FAIL() << "no error";
  } catch (const EConversionError& e) {
    // Only the prefix is checked, because the system's reason follows it and varies by platform.
    EXPECT_EQ(kerba::Cp1251ToUtf8(e.Message).rfind("Не удалось создать каталог списков " + Native(inputs.PathTo + "/spiski: "), 0),
              0u)
        << kerba::Cp1251ToUtf8(e.Message);
  }
  ASSERT_EQ(host.log.size(), 5u);
  EXPECT_EQ(host.log[0], "Каталог скопирован.");
  EXPECT_EQ(host.log[2], PicturesLeft(1));
  EXPECT_EQ(host.log[3], "Файл delmo3table.d записан.");
  EXPECT_EQ(host.log[4], LogLine());
}

TEST_F(ConversionRunTest, RetryAfterAnErrorStartsFromTheFiles) {
  // The second record fails on the first run. Fixing it and clearing the host, the same fakes run
  // again and now succeed, since the failed run left no records in the new table.
  from.records = {OldCatalogueRecord("1"), OldCatalogueRecord("2")};
  from.records[1]["Sost"] = FakeValue::Num(5);
  EXPECT_THROW(Run(), kerba::Exception);
  from.records[1]["Sost"] = FakeValue::Str("fixed");
  host = {};
  EXPECT_EQ(Run(), TRunResult::rrDone);
  EXPECT_EQ(to.records.size(), 2u);
  EXPECT_EQ(host.messages, (std::vector<RecordedMessage>{{K::mkInformation, "Работа завершена."}}));
}

TEST_F(ConversionRunTest, StoppedRunWritesNothingMoreAndSaysWhatWasWritten) {
  const std::string jpeg = MakeJpeg(8, 8, false);
  for (const char* regN : {"1", "2", "3"}) {
    from.records.push_back(OldCatalogueRecord(regN));
    from.records.back()["Img1"] = FakeValue::Bytes(jpeg);
  }
  inputs.ListKol = true;
  WriteFile(Native(inputs.PathFrom + "/spiski/kol.txt"), "kol");
  // The stop is asked for when the copy reports two of three records done. The pictures of records
  // 1 and 2 are already written, and record 3's never is.
  host.stopAt = [](const RecordingHost::Step& step) { return step.stage == TProgressStage::psCopy && step.done == 2; };

  EXPECT_EQ(Run(), TRunResult::rrStopped);

  EXPECT_EQ(host.log, (Lines{"Конвертация остановлена.",
                             "Записано файлов изображений: 2, в каталог " + inputs.PathImg + ".",
                             "Файл delmo3table.d не изменён.", LogLine()}));
  EXPECT_TRUE(Exists(Native(inputs.PathImg + "/2-1.jpg")));
  // The stopped run's log is on disk, and says so too.
  const std::string kept = ReadFile(LogFile());
  // The saved log starts with the UTF-8 byte order mark.
  EXPECT_EQ(kept.rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_NE(kept.find("Конвертация остановлена."), std::string::npos);
  EXPECT_NE(kept.find("Записано файлов изображений: 2"), std::string::npos);
  EXPECT_FALSE(Exists(Native(inputs.PathImg + "/3-1.jpg")));
  EXPECT_FALSE(to.Called("SaveToFile"));
  EXPECT_FALSE(to.Called("SaveChanges"));
  EXPECT_TRUE(to.records.empty());
  EXPECT_TRUE(from.Called("Close"));
  EXPECT_FALSE(Exists(Native(inputs.PathTo + "/spiski")));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.blocks, (std::vector<bool>{false, true}));
  EXPECT_EQ(host.resets, 0);

  // Asked for while the old table is read, the stop comes at once: the read
  // ends there and the new table is never opened.
  host = {};
  to.calls.clear();
  from.fileBytes = 4000;
  // 1000 of 4000 bytes is the first progress of the old table's read. The check that 2000 is never
  // reported proves the stop takes effect at once.
  host.stopAt = [](const RecordingHost::Step& step) {
    return step.stage == TProgressStage::psReadOld && step.done == 1000;
  };
  EXPECT_EQ(Run(), TRunResult::rrStopped);
  EXPECT_FALSE(host.Reported({TProgressStage::psReadOld, 2000, 4000}));
  EXPECT_FALSE(from.open);
  EXPECT_FALSE(to.Called("Open"));
  EXPECT_EQ(host.log, (Lines{"Конвертация остановлена.", PicturesLeft(0), "Файл delmo3table.d не изменён.", LogLine()}));

  // Asked for while the new table is written, the stop comes once it is
  // written: the lists are not copied, and the log says the table was written.
  host = {};
  // A stop during the write lets the table finish saving. The lists are then skipped, and the log
  // counts all three pictures.
  host.stopAt = [](const RecordingHost::Step& step) { return step.stage == TProgressStage::psWrite; };
  EXPECT_EQ(Run(), TRunResult::rrStopped);
  EXPECT_TRUE(to.Called("SaveToFile"));
  EXPECT_FALSE(Exists(Native(inputs.PathTo + "/spiski")));
  EXPECT_EQ(host.log, (Lines{"Каталог скопирован.", "Конвертация остановлена.", PicturesLeft(3),
                             "Файл delmo3table.d записан.", LogLine()}));
}

TEST_F(ConversionRunTest, TheNewTableIsWrittenOnce) {
  from.records = {OldCatalogueRecord("1")};
  EXPECT_EQ(Run(), TRunResult::rrDone);
  // Counts both ways a fake may report a write, so exactly one write of the new table passes.
  EXPECT_EQ(std::count_if(to.calls.begin(), to.calls.end(),
                          [](const std::string& call) { return call.rfind("SaveToFile", 0) == 0 || call == "SaveChanges (writes)"; }),
            1);
}

TEST_F(ConversionRunTest, ImageFolderThatTheNewTableCannotHoldIsRefused) {
  from.records = {OldCatalogueRecord("12345")};
  from.records[0]["Img1"] = FakeValue::Bytes(MakeJpeg(8, 8, false));
  const std::string folder = dir / "img";
  // Room for the folder, "/", the longest RegN and "-1.jpg", and not a byte more.
  const size_t room = folder.size() + 1 + 5 + 6;
  const struct {
    const char* name;
    std::string pathImg;
    size_t img1, img2;
    std::string message;
    std::vector<bool> blocks;
  } cases[] = {
      {"a letter outside the code page", dir / "Bilder für Kavri", 255, 255,
       "Путь каталога для сохранения изображений содержит знак \"ü\", которого нет в кодировке таблицы "
       "delmo3table.d (Windows-1251): пути к файлам изображений нельзя сохранить в таблице.\nВыберите другой каталог.",
       {}},
      {"Chinese letters", dir / "图片", 255, 255,
       "Путь каталога для сохранения изображений содержит знак \"图\", которого нет в кодировке таблицы "
       "delmo3table.d (Windows-1251): пути к файлам изображений нельзя сохранить в таблице.\nВыберите другой каталог.",
       {}},
      {"a path one byte too long for Img2", folder, room, room - 1,
       "Путь каталога для сохранения изображений слишком длинный: путь к файлу изображения займёт до " +
           std::to_string(room) + " знаков, а поле Img2 таблицы delmo3table.d вмещает " + std::to_string(room - 1) +
           ".\nВыберите каталог с более коротким путём.",
       {false, true}},
  };
  // The code-page cases are refused before any block (empty blocks). The length case blocks first
  // and then unblocks. In every case, no picture is written and nothing is appended.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host = {};
    to.calls.clear();
    inputs.PathImg = c.pathImg;
    to.sizes = {{"Img1", c.img1}, {"Img2", c.img2}};
    EXPECT_EQ(Run(), TRunResult::rrRefused);
    EXPECT_EQ(host.messages, (std::vector<RecordedMessage>{{K::mkError, c.message}}));
    EXPECT_EQ(host.focus, std::vector<F>{F::ftImg});
    EXPECT_EQ(host.blocks, c.blocks);
    EXPECT_FALSE(to.Called("Append"));
    EXPECT_FALSE(Exists(c.pathImg + "/12345-1.jpg"));
  }
  // A Cyrillic folder of exactly the room needed is fine.
  host = {};
  inputs.PathImg = dir / "Картинки";
  std::filesystem::create_directories(kerba::FsPath(inputs.PathImg));
  // The room is counted in code-page bytes, one per Cyrillic letter, which is the unit the Img
  // fields hold.
  const size_t exact = kerba::Utf8ToCp1251(inputs.PathImg).size() + 1 + 5 + 6;
  to.sizes = {{"Img1", exact}, {"Img2", exact}};
  EXPECT_EQ(Run(), TRunResult::rrDone);
  EXPECT_EQ(NewRecord(0)["Img1"], FakeValue::Str(kerba::Utf8ToCp1251(Native(inputs.PathImg + "/12345-1.jpg"))));
}

// The system's words for error when the file fault seam fails a call with it
// (strerror's text, or Windows' own for its code).
std::string InjectedReason(int error) {
  // Fails the first file call with the given error, then takes the reason from after the closing
  // quote and ". " of the resulting message. FailFileCall(0, 0) turns the fault off again.
  const kerba::test::TScratchFolder folder("kavri-reason");
  kerba::FailFileCall(1, error);
  std::string reason;
  try {
    kerba::WriteWholeFile(folder.Path("x"), "x", 1);
  } catch (const kerba::EInOutError& e) {
    const std::string message = kerba::Cp1251ToUtf8(e.Message);
    reason = message.substr(message.find("\". ") + 3);
  }
  kerba::FailFileCall(0, 0);
  return reason;
}

TEST_F(ConversionRunTest, FoldersThatTakeNoFilesAreRefusedBeforeAnythingIsWritten) {
  const std::string tableFolder = Native(inputs.PathTo + "/Table");
  const struct {
    const char* name;
    bool pictures;
    int error;
    std::string message;
    F focus;
  } cases[] = {
      {"image folder", true, EROFS,
       "В каталог для сохранения изображений " + inputs.PathImg + " нельзя записать файлы: Cannot create file \"" +
           Native(inputs.PathImg + "/") + kProbeFileName + "\". " + InjectedReason(EROFS) + "\nНичего не записано.",
       F::ftImg},
      {"new table's folder", false, EACCES,
       "В каталог " + tableFolder + " таблицы delmo3table.d нельзя записать файлы: Cannot create file \"" +
           tableFolder + kerba::PathDelimiter() + kProbeFileName + "\". " + InjectedReason(EACCES) +
           "\nНичего не записано.",
       F::ftTo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host = {};
    to.calls.clear();
    from.records = {OldCatalogueRecord("1")};
    if (c.pictures) from.records[0]["Img1"] = FakeValue::Bytes(MakeJpeg(8, 8, false));
    // The first file the run makes is the probe of the first folder it looks at.
    kerba::FailFileCall(1, c.error);
    EXPECT_EQ(Run(), TRunResult::rrRefused);
    kerba::FailFileCall(0, 0);
    EXPECT_EQ(host.messages, (std::vector<RecordedMessage>{{K::mkError, c.message}}));
    EXPECT_EQ(host.focus, std::vector<F>{c.focus});
    EXPECT_EQ(host.blocks, (std::vector<bool>{false, true}));
    EXPECT_FALSE(to.Called("Append"));
    // The probe fails before either table is opened, and no probe file is left behind in either
    // folder.
    EXPECT_FALSE(to.open || from.open);
    EXPECT_TRUE(std::filesystem::is_empty(inputs.PathImg));
    EXPECT_FALSE(Exists(tableFolder + "/" + kProbeFileName));
  }
}

TEST_F(ConversionRunTest, VolumesWithoutRoomForThePicturesAndTheTableAreRefused) {
  const std::string jpeg = MakeJpeg(8, 8, false);
  from.records = {OldCatalogueRecord("1")};
  from.records[0]["Img1"] = FakeValue::Bytes(jpeg);
  const std::string tableFolder = Native(inputs.PathTo + "/Table");
  const uint64_t pictures = jpeg.size();
  // The new table: the old one without its pictures (here nothing), and two
  // picture paths a record.
  const uint64_t table = 2 * (inputs.PathImg.size() + 1 + 1 + 6);
  const auto bytes = [](uint64_t n) { return std::to_string(n) + " Б"; };
  const struct {
    const char* name;
    TVolumeSpace images, tables;
    std::string message;  // empty: the run goes on
    F focus;
  } cases[] = {
      {"one volume, a byte short", {1 << 30, pictures + table - 1}, {1 << 30, pictures + table - 1},
       "Недостаточно места на диске для файлов изображений и таблицы delmo3table.d: нужно " +
           bytes(pictures + table) + ", свободно " + bytes(pictures + table - 1) + " (каталоги " + inputs.PathImg +
           " и " + tableFolder + " на одном диске).\nНичего не записано.",
       F::ftImg},
      {"two volumes, pictures a byte short", {1 << 30, pictures - 1}, {1 << 20, 1 << 20},
       "Недостаточно места на диске для файлов изображений: нужно " + bytes(pictures) + ", свободно " +
           bytes(pictures - 1) + " (каталог " + inputs.PathImg + ").\nНичего не записано.",
       F::ftImg},
      {"two volumes, table a byte short", {1 << 30, 1 << 20}, {1 << 20, table - 1},
       "Недостаточно места на диске для таблицы delmo3table.d: нужно " + bytes(table) + ", свободно " +
           bytes(table - 1) + " (каталог " + tableFolder + ").\nНичего не записано.",
       F::ftTo},
      {"one volume, exactly enough", {1 << 30, pictures + table}, {1 << 30, pictures + table}, "", F::ftCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host = {};
    to.calls.clear();
    to.records.clear();
    // Only the image folder and the new table's folder may be asked about; any other folder fails
    // the test.
    space = [&](const std::string& folder) -> std::optional<TVolumeSpace> {
      if (folder == inputs.PathImg) return c.images;
      if (folder == tableFolder) return c.tables;
      ADD_FAILURE() << "asked about " << folder;
      return std::nullopt;
    };
    const bool refused = !c.message.empty();
    EXPECT_EQ(Run(), refused ? TRunResult::rrRefused : TRunResult::rrDone);
    if (refused) {
      EXPECT_EQ(host.messages, (std::vector<RecordedMessage>{{K::mkError, c.message}}));
    }
    EXPECT_EQ(host.focus, std::vector<F>{c.focus});
    EXPECT_EQ(to.Called("Append"), !refused);
  }
  // A volume that cannot tell its room refuses nothing.
  host = {};
  to.records.clear();
  // When no folder's free space can be learned, the space check is skipped.
  space = [](const std::string&) { return std::nullopt; };
  EXPECT_EQ(Run(), TRunResult::rrDone);
}

TEST_F(ConversionRunTest, ExportsPicturesAndStoresTheirPaths) {
  const std::string baseline = MakeJpeg(20, 10, false);
  const std::string progressive = MakeJpeg(10, 20, true);
  FakeRecord both = OldCatalogueRecord("A1");
  both["Img1"] = FakeValue::Bytes(baseline);
  both["Img2"] = FakeValue::Bytes(progressive);
  FakeRecord secondOnly = OldCatalogueRecord("A2");
  secondOnly["Img2"] = FakeValue::Bytes(baseline);
  FakeRecord notJpeg = OldCatalogueRecord("A3");
  notJpeg["Img1"] = FakeValue::Bytes("PNG? no");
  // A1 has both pictures. A2 has only Img2, so its Img1 keeps the default. A3's bytes are no JPEG,
  // so no file is written yet the path is stored, which leaves three files in the folder.
  from.records = {both, secondOnly, notJpeg};
  to.defaults["Img1"] = FakeValue::Str("default");

  EXPECT_EQ(Run(), TRunResult::rrDone);

  const std::string img = inputs.PathImg;
  EXPECT_EQ(ReadFile(Native(img + "/A1-1.jpg")), baseline);
  EXPECT_EQ(ReadFile(Native(img + "/A1-2.jpg")), progressive);
  EXPECT_EQ(NewRecord(0)["Img1"], FakeValue::Str(Native(img + "/A1-1.jpg")));
  EXPECT_EQ(NewRecord(0)["Img2"], FakeValue::Str(Native(img + "/A1-2.jpg")));

  EXPECT_FALSE(Exists(Native(img + "/A2-1.jpg")));
  EXPECT_EQ(ReadFile(Native(img + "/A2-2.jpg")), baseline);
  EXPECT_EQ(NewRecord(1)["Img1"], FakeValue::Str("default"));
  EXPECT_EQ(NewRecord(1)["Img2"], FakeValue::Str(Native(img + "/A2-2.jpg")));

  // Not a picture: no file, but the path is stored all the same.
  EXPECT_FALSE(Exists(Native(img + "/A3-1.jpg")));
  EXPECT_EQ(NewRecord(2)["Img1"], FakeValue::Str(Native(img + "/A3-1.jpg")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(img), {}), 3);
}

TEST_F(ConversionRunTest, PictureFieldThatIsNoBlobGoesByItsValue) {
  // Such a field has no BLOB bytes: Null and the empty text skip it, other
  // text stores the path without writing a file.
  FakeRecord null = OldCatalogueRecord("N");
  null["Img1"] = FakeValue{};
  FakeRecord empty = OldCatalogueRecord("E");
  empty["Img1"] = FakeValue::Str("");
  FakeRecord text = OldCatalogueRecord("T");
  text["Img1"] = FakeValue::Str(MakeJpeg(8, 8, false));
  from.records = {null, empty, text};
  to.defaults["Img1"] = FakeValue::Str("default");

  EXPECT_EQ(Run(), TRunResult::rrDone);

  // Both Null and the empty text leave the default in place.
  EXPECT_EQ(NewRecord(0)["Img1"], FakeValue::Str("default"));
  EXPECT_EQ(NewRecord(1)["Img1"], FakeValue::Str("default"));
  EXPECT_EQ(NewRecord(2)["Img1"], FakeValue::Str(Native(inputs.PathImg + "/T-1.jpg")));
  EXPECT_TRUE(std::filesystem::is_empty(inputs.PathImg));
}

TEST_F(ConversionRunTest, SameRegNumberTwiceKeepsTheLaterPicture) {
  const std::string first = MakeJpeg(8, 8, false);
  const std::string second = MakeJpeg(16, 16, true);
  FakeRecord a = OldCatalogueRecord("5");
  a["Img1"] = FakeValue::Bytes(first);
  FakeRecord b = OldCatalogueRecord("5");
  b["Img1"] = FakeValue::Bytes(second);
  from.records = {a, b};
  EXPECT_EQ(Run(), TRunResult::rrDone);
  // Both records name the same file, and the later record's write replaces the earlier one.
  EXPECT_EQ(ReadFile(Native(inputs.PathImg + "/5-1.jpg")), second);
}

TEST_F(ConversionRunTest, CyrillicRegNumberNamesAUtf8FileAndStoresCodePageText) {
  FakeRecord record = OldCatalogueRecord(kerba::Utf8ToCp1251("КП-12"));
  record["Img1"] = FakeValue::Bytes(MakeJpeg(8, 8, false));
  from.records = {record};
  EXPECT_EQ(Run(), TRunResult::rrDone);
  // On disk the file name is UTF-8, while the stored path is in the table's code page.
  EXPECT_TRUE(Exists(Native(inputs.PathImg + "/КП-12-1.jpg")));
  EXPECT_EQ(NewRecord(0)["Img1"], FakeValue::Str(kerba::Utf8ToCp1251(Native(inputs.PathImg + "/КП-12-1.jpg"))));
}

TEST_F(ConversionRunTest, PictureThatCannotBeWrittenStopsTheRun) {
  const std::string jpeg = MakeJpeg(8, 8, false);
  const struct {
    const char* name;
    FakeValue regN;
    std::string error;
  } cases[] = {
      {"RegN with a slash", FakeValue::Str("../up"),
       "Ошибка в записи 2 (RegN \"../up\") таблицы delmo2table.d: Cannot create file \"" + inputs.PathImg +
           kerba::PathDelimiter() + "../up-1.jpg\". The file name is not valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeConversionTable freshFrom, freshTo;
    std::swap(from, freshFrom);
    std::swap(to, freshTo);
    from.fields = to.fields = CatalogueFieldNames();
    FakeRecord record = OldCatalogueRecord("");
    record["RegN"] = c.regN;
    record["Img1"] = FakeValue::Bytes(jpeg);
    // The first record has no picture, so the failure in record 2 leaves zero pictures written.
    // The error names record 2 with its RegN.
    from.records = {OldCatalogueRecord("ok"), record};
    try {
      Run();
      FAIL() << "no error";
    } catch (const EConversionError& e) {
      EXPECT_EQ(kerba::Cp1251ToUtf8(e.Message), c.error);
    }
    EXPECT_EQ(host.log.at(2), PicturesLeft(0));
    EXPECT_FALSE(to.Called("SaveToFile"));
    // The slash in RegN must not let a file land one folder up.
    EXPECT_FALSE(Exists(dir / "up-1.jpg"));
  }
}

TEST_F(ConversionRunTest, TheEngineAsksAndTellsThroughTheHostDuringTheRun) {
  std::string given;
  // During a run, the engine's UiHooks reach the host. The password prompt names the table, and
  // the engine's English "Password is invalid" becomes a Russian mkPasswordInvalid message naming
  // the table being opened.
  from.onOpen = [&] {
    std::string password = kerba::Utf8ToCp1251("прежний");
    ASSERT_TRUE(kerba::UiHooks().AskPassword("delmo2table.d", password));
    given = password;
    kerba::UiHooks().ShowMessage("Password is invalid. Try again");
  };
  to.onOpen = [&] { kerba::UiHooks().ShowMessage("Password is invalid. Try again"); };
  host.passwordAnswers = {"Пароль"};
  EXPECT_EQ(Run(), TRunResult::rrDone);
  // The host's answer replaces the prefilled password and comes back in the table's code page.
  EXPECT_EQ(given, kerba::Utf8ToCp1251("Пароль"));
  // Both name the table being read.
  EXPECT_EQ(host.passwordPrompts,
            Lines{"Таблица delmo2table.d программы Kavri v2.x защищена паролем. Введите пароль:"});
  EXPECT_EQ(host.messages.at(0), (RecordedMessage{K::mkPasswordInvalid,
                                                  "Неверный пароль таблицы delmo2table.d программы Kavri v2.x. "
                                                  "Попробуйте ещё раз."}));
  EXPECT_EQ(host.messages.at(1), (RecordedMessage{K::mkPasswordInvalid,
                                                  "Неверный пароль таблицы delmo3table.d программы Kavri v3.x. "
                                                  "Попробуйте ещё раз."}));
  // Outside a run the engine's hooks are what they were.
  std::string password;
  // With no run active, the hooks fall back to what they were, and asking for a password gives no
  // answer.
  EXPECT_FALSE(kerba::UiHooks().AskPassword("t", password));
}

}  // namespace
}  // namespace kavri::test
