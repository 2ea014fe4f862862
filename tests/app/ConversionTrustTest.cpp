// The check that changes nothing, the log kept on disk, the proof after a run
// and a damaged old table, on installations made with the engine itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>

#include "ConversionRun.h"
#include "JpegSamples.h"
#include "KavriInstallation.h"
#include "KerbaConversionTable.h"
#include "RecordingHost.h"
#include "TestFiles.h"
#include "platform/Files.h"
#include "platform/FsPath.h"

namespace kavri::test {
namespace {

using kerba::TVariant;
using Lines = std::vector<std::string>;

// Every file and folder under a folder, the log folder aside: its bytes and its time.
struct FileState {
  // Holds the whole content of a regular file, or the marker "<folder>" for a directory, so a
  // snapshot notices both changed bytes and files or folders that appear or vanish.
  std::string bytes;
  // The last write time is kept as well, so rewriting a file with the same bytes still counts as a
  // change.
  std::filesystem::file_time_type time;
  bool operator==(const FileState&) const = default;
};
using Snapshot = std::map<std::string, FileState>;

// Walks the whole tree under root, nested folders included, and keys each entry by its UTF-8 path
// so two snapshots compare entry by entry.
Snapshot TakeSnapshot(const std::string& root) {
  Snapshot snapshot;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kerba::FsPath(root))) {
    const std::string path = kerba::Utf8Path(entry.path());
    // Every run writes the log, so log paths are skipped to let a check compare equal; any path
    // containing "Log" or "logs" anywhere is left out as well.
    if (path.find("Log") != std::string::npos || path.find("logs") != std::string::npos) continue;
    snapshot[path] = {entry.is_regular_file() ? ReadFile(path) : "<folder>", entry.last_write_time()};
  }
  return snapshot;
}

// Needs an exact whole-line match, unlike Logged, which accepts any line that begins with the
// given text.
bool Has(const Lines& lines, const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

class ConversionTrustTest : public ::testing::Test {
 public:
  // Puts the old installation, the image folder and the new installation under the temporary
  // folder; only the image folder is created here.
  ConversionTrustTest() {
    inputs.PathFrom = dir / "Kavri2";
    inputs.PathImg = dir / "img";
    inputs.PathTo = dir / "Kavri3";
    std::filesystem::create_directories(inputs.PathImg);
  }
  // Table paths are built from inputs, so they follow the folders set in the constructor.
  std::string OldTable() const { return Native(inputs.PathFrom + "/Table/delmo2table.d"); }
  std::string NewTable() const { return Native(inputs.PathTo + "/Table/delmo3table.d"); }
  std::string LogFile() const { return Native(dir / "logs/run.log"); }
  void MakeOld(const std::vector<Values>& records) { WriteTable(OldTable(), CatalogueFields(true), records); }
  // With no records by default, because a new table that already holds records makes the run
  // refuse, as the case "a target that holds records" shows.
  void MakeNew(const std::vector<Values>& records = {}) { WriteTable(NewTable(), CatalogueFields(false), records); }
  // Two records with a picture each, one of them with two.
  void MakeCleanInstallation() {
    // А-1 carries Img1 and Img2 and А-2 carries only Img2, which gives the "2 записи, 3
    // изображения" counted by the check and the proof; А-2 has no Title.
    MakeOld({{{"RegN", Text("А-1")}, {"Title", Text("Ваза")}, {"Img1", TVariant(jpeg)}, {"Img2", TVariant(other)}},
             {{"RegN", Text("А-2")}, {"Kolvo", TVariant(4)}, {"Img2", TVariant(jpeg)}}});
    MakeNew();
  }
  TRunResult Run(TRunMode mode, bool partial = false) {
    // The host is reset first so log and messages hold only this run's lines; tests compare
    // host.log whole.
    host = {};
    const auto from = CreateKerbaConversionTable("DatabaseFrom", "TableFrom");
    const auto to = CreateKerbaConversionTable("DatabaseTo", "TableTo");
    TConversionRun run(host, *from, *to);
    // The volume-space function is replaced only when a test has set one; otherwise the run keeps
    // its own.
    if (space) run.VolumeSpaceOf = space;
    TRunOptions options;
    options.Mode = mode;
    options.Partial = partial;
    options.LogFile = LogFile();
    return run.Execute(inputs, options);
  }
  // The lines of the log that follow the first one starting with prefix.
  bool Logged(const std::string& prefix) const {
    // rfind with start position 0 matches only at the beginning, so this is true when any recorded
    // line starts with prefix.
    return std::any_of(host.log.begin(), host.log.end(),
                       [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  }

  TempDir dir;
  TConversionInputs inputs;
  RecordingHost host;
  std::function<std::optional<TVolumeSpace>(const std::string&)> space;
  const std::string jpeg = MakeJpeg(24, 16, false);
  // The two pictures differ in size and flag, so their bytes differ and writing one over the other
  // is a visible change.
  const std::string other = MakeJpeg(16, 24, true);
};

TEST_F(ConversionTrustTest, CleanInstallationCheckedConvertedAndProved) {
  MakeCleanInstallation();
  const Snapshot before = TakeSnapshot(dir.Path());
  // The check runs first and is then compared against the snapshot taken before it, so any file or
  // folder it creates or touches fails the test.
  ASSERT_EQ(Run(TRunMode::rmCheck), TRunResult::rrDone);
  EXPECT_EQ(TakeSnapshot(dir.Path()), before) << "the check wrote nothing";
  EXPECT_TRUE(Has(host.log, "Проверка: проблем не найдено, конвертацию можно выполнять."));
  EXPECT_TRUE(Logged("Проверка: 2 записи, 3 изображения ("));
  EXPECT_TRUE(Logged("Место на диске: нужно "));
  EXPECT_EQ(host.log.back(), "Журнал: " + LogFile());

  // A convert run ends with its own proof, so the proof line is already in its log.
  ASSERT_EQ(Run(TRunMode::rmConvert), TRunResult::rrDone);
  EXPECT_TRUE(Has(host.log, "Сверка: 2 записи, 3 изображения, расхождений нет."));
  ASSERT_EQ(Run(TRunMode::rmVerify), TRunResult::rrDone);
  // A verify run alone logs just the proof summary and the log path, nothing else.
  EXPECT_EQ(host.log, (Lines{"Сверка: 2 записи, 3 изображения, расхождений нет.", "Журнал: " + LogFile()}));

  // The log on disk: the byte order mark, the version, folders and options,
  // each step with its time, and the summary.
  const std::string log = ReadFile(LogFile());
  // The file must begin with the UTF-8 byte order mark; rfind at position 0 tests the start only.
  EXPECT_EQ(log.rfind("\xEF\xBB\xBF", 0), 0u);
  // The file is read after the verify run, so each fragment, including the step name and its
  // timing line, must appear somewhere in it.
  for (const std::string& part : Lines{"delmoconv2xto3x ", "сверка", "Kavri v2.x: " + inputs.PathFrom,
                                  "Изображения: " + inputs.PathImg, "Этап \"Сверка\" завершён за ",
                                  "Сверка: 2 записи, 3 изображения, расхождений нет."})
    EXPECT_NE(log.find(part), std::string::npos) << part;
}

TEST_F(ConversionTrustTest, CheckFindsEachProblemAndWritesNothing) {
  // Dropping the last 40 bytes removes the end of the JPEG, which is what the "обрезано" warning
  // reports.
  const std::string cut = jpeg.substr(0, jpeg.size() - 40);
  const struct {
    const char* name;
    std::vector<Values> old;
    std::vector<Values> target;  // the new table's records
    std::function<void(ConversionTrustTest&)> arrange;
    TRunResult result;
    Lines lines;  // among the log's lines
  } cases[] = {
      {"a picture that is not JPEG", {{{"RegN", Text("Н-1")}, {"Img1", TVariant(std::string("GIF89a..."))}}}, {}, {},
       TRunResult::rrWarnings,
       {"Предупреждение: изображение Img1 не в формате JPEG: файл не будет записан, путь сохранится",
        "  записи (RegN): Н-1", "Проверка: 1 предупреждение, конвертацию можно выполнять."}},
      {"an empty picture", {{{"RegN", Text("Н-2")}, {"Img2", TVariant(std::string(300, '\0'))}}}, {}, {},
       TRunResult::rrWarnings,
       {"Предупреждение: изображение Img2 пустое (одни нулевые байты): файл не будет записан, путь сохранится",
        "  записи (RegN): Н-2"}},
      {"a picture cut short", {{{"RegN", Text("Н-3")}, {"Img1", TVariant(cut)}}}, {}, {}, TRunResult::rrWarnings,
       {"Предупреждение: изображение Img1 обрезано (нет конца JPEG): файл будет записан как есть",
        "  записи (RegN): Н-3"}},
      {"a RegN that repeats",
       {{{"RegN", Text("П")}, {"Img1", TVariant(jpeg)}}, {{"RegN", Text("П")}, {"Img1", TVariant(jpeg)}}},
       {}, {}, TRunResult::rrWarnings,
       {"Предупреждение: RegN повторяется: изображения более поздней записи заменят файлы более ранней",
        "  записи (RegN): П"}},
      {"a text longer than its new field", {{{"RegN", Text("Д-1")}, {"Mass", Text(std::string(25, 'x').c_str())}}},
       {},
       [](ConversionTrustTest& t) {
         // The new table is rebuilt with Mass limited to 10 characters, so the 25-character text
         // in the old record exceeds it by 15.
         std::vector<FieldSpec> fields = CatalogueFields(false);
         for (FieldSpec& field : fields)
           if (field.name == "Mass") field.size = 10;
         // The existing new table is removed before it is written again with the narrower layout.
         std::filesystem::remove(kerba::FsPath(t.NewTable()));
         WriteTable(t.NewTable(), fields, {});
       },
       TRunResult::rrWarnings,
       {"Предупреждение: поле Mass длиннее поля новой таблицы (10 знаков) и будет обрезано", "  записи (RegN): Д-1"}},
      {"a target that holds records", {{{"RegN", Text("1")}}}, {{{"RegN", Text("old")}}}, {}, TRunResult::rrRefused,
       {"Отказ: Конечный файл delmo3table.d не должен содержать записей.",
        "Проверка: конвертация будет отказана (1 проблема)."}},
      {"no room", {{{"RegN", Text("1")}, {"Img1", TVariant(jpeg)}}}, {},
       [](ConversionTrustTest& t) {
         // For every path the run sees the same fixed volume figures, which makes the space check
         // refuse.
         t.space = [](const std::string&) { return std::optional<TVolumeSpace>(TVolumeSpace{1000, 10}); };
       },
       TRunResult::rrRefused, {"Проверка: конвертация будет отказана (1 проблема)."}},
      {"an image folder that takes no file", {{{"RegN", Text("1")}, {"Img1", TVariant(jpeg)}}}, {},
       [](ConversionTrustTest&) { kerba::FailFileCall(1, EROFS); }, TRunResult::rrRefused,
       {"Проверка: конвертация будет отказана (1 проблема)."}},
  };
  // All cases share one fixture, so each one rewrites both tables and resets state before its run.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared because the "no room" case sets it and the setting would otherwise carry into later
    // cases.
    space = nullptr;
    MakeOld(c.old);
    MakeNew(c.target);
    if (c.arrange) c.arrange(*this);
    const Snapshot before = TakeSnapshot(dir.Path());
    EXPECT_EQ(Run(TRunMode::rmCheck), c.result);
    // Called with zeros after each run and before the snapshot reads files, so a failure armed by
    // a case's arrange step does not reach the test's own reads.
    kerba::FailFileCall(0, 0);
    EXPECT_EQ(TakeSnapshot(dir.Path()), before) << "the check wrote nothing";
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(host.log, line)) << line;
    // Whatever its result, each check ends by stating that nothing was written.
    EXPECT_TRUE(Has(host.log, "Ничего не записано."));
  }
}

TEST_F(ConversionTrustTest, ProofCatchesWhatChangedAfterTheRun) {
  // A copy of the image folder path that the change lambdas below capture by reference.
  const std::string img = inputs.PathImg;
  const struct {
    const char* name;
    std::function<void()> change;
    Lines lines;
  } cases[] = {
      {"a picture changed", [&] { WriteFile(Native(img + "/А-1-2.jpg"), jpeg); },
       {"Сверка: 2 записи, 3 изображения, 1 расхождение.", "  записи (RegN): А-1"}},
      {"a picture missing", [&] { std::filesystem::remove(kerba::FsPath(Native(img + "/А-2-2.jpg"))); },
       {"Расхождение: файла изображения Img2 нет: " + Native(img + "/А-2-2.jpg"), "  записи (RegN): А-2"}},
      {"a picture no record names", [&] { WriteFile(Native(img + "/чужой.jpg"), jpeg); },
       {"Расхождение: файл чужой.jpg в каталоге изображений не относится ни к одной записи"}},
      {"a record changed in the new table",
       [&] {
         std::vector<Values> records = ReadTable(NewTable());
         // Record 0 is А-1, whose Title was written as "Ваза", so the proof must report that exact
         // pair.
         records[0]["Title"] = Text("Кувшин");
         for (Values& record : records) record.erase("Nom");
         std::filesystem::remove(kerba::FsPath(NewTable()));
         WriteTable(NewTable(), CatalogueFields(false), records);
       },
       {"Расхождение: поле Title: ожидалось \"Ваза\", в delmo3table.d \"Кувшин\"", "  записи (RegN): А-1"}},
  };
  // Image file names follow RegN and the picture number, so А-1's Img2 is А-1-2.jpg; it first
  // holds other, and the "changed" case overwrites it with jpeg.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the image folder keeps files left by an earlier case, such as чужой.jpg, out of
    // this one.
    std::filesystem::remove_all(kerba::FsPath(inputs.PathImg));
    std::filesystem::create_directories(kerba::FsPath(inputs.PathImg));
    MakeCleanInstallation();
    ASSERT_EQ(Run(TRunMode::rmConvert), TRunResult::rrDone);
    c.change();
    // Each change must turn a proof that passed after convert into a differences result.
    EXPECT_EQ(Run(TRunMode::rmVerify), TRunResult::rrDifferences);
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(host.log, line)) << line;
  }
}

TEST_F(ConversionTrustTest, WhatTheRulesLeaveBehindIsAWarningOfTheProof) {
  // The picture is not JPEG, so convert writes no file; the proof then counts 0 images and reports
  // a warning, not a difference.
  MakeOld({{{"RegN", Text("Г-1")}, {"Img1", TVariant(std::string("GIF89a, no JPEG"))}}});
  MakeNew();
  ASSERT_EQ(Run(TRunMode::rmConvert), TRunResult::rrDone);
  // A warning left behind by the conversion rules gives rrWarnings, not rrDifferences.
  EXPECT_EQ(Run(TRunMode::rmVerify), TRunResult::rrWarnings);
  EXPECT_EQ(host.log, (Lines{"Сверка: 1 запись, 0 изображений, расхождений нет, 1 предупреждение.",
                             "Предупреждение: изображение Img1 не в формате JPEG и не записано, путь сохранён",
                             "  записи (RegN): Г-1", "Журнал: " + LogFile()}));
}

TEST_F(ConversionTrustTest, DamagedOldTableIsFoundRefusedAndConvertedInPartOnlyWhenAsked) {
  std::vector<Values> records;
  // Forty records with 200-character descriptions make the table long enough that cutting off its
  // last third leaves between 10 and 40 readable records.
  for (int i = 1; i <= 40; ++i)
    records.push_back({{"RegN", Text(("Р-" + std::to_string(i)).c_str())}, {"Descr", Text(std::string(200, 'd').c_str())}});
  MakeOld(records);
  MakeNew();
  // The old disk lost the file's last part.
  std::string bytes = ReadFile(OldTable());
  // Multiplying before dividing keeps the integer arithmetic exact up to the final floor.
  bytes.resize(bytes.size() * 2 / 3);
  WriteFile(OldTable(), bytes);
  const Snapshot before = TakeSnapshot(dir.Path());

  EXPECT_EQ(Run(TRunMode::rmCheck), TRunResult::rrRefused);
  const auto damaged = std::find_if(host.log.begin(), host.log.end(), [](const std::string& line) {
    return line.rfind("Отказ: Таблица delmo2table.d повреждена: прочитано записей: ", 0) == 0;
  });
  ASSERT_NE(damaged, host.log.end());
  // The count is the text after "записей: "; stoi stops at the first character that is not a
  // digit.
  const std::string read = damaged->substr(damaged->find("записей: ") + std::string("записей: ").size());
  const int readable = std::stoi(read);
  EXPECT_GT(readable, 10);
  EXPECT_LT(readable, 40);
  // The first unreadable record is the one right after the readable ones, so 26 readable records
  // means record 27.
  EXPECT_NE(damaged->find("первая нечитаемая - запись " + std::to_string(readable + 1)), std::string::npos) << *damaged;
  EXPECT_EQ(TakeSnapshot(dir.Path()), before);

  // A plain run refuses; the window's question is answered No by default.
  EXPECT_EQ(Run(TRunMode::rmConvert), TRunResult::rrRefused);
  // A plain convert on a damaged table asks one question through the host and, refused, writes
  // nothing.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text.rfind("Таблица delmo2table.d повреждена", 0), 0u);
  EXPECT_EQ(TakeSnapshot(dir.Path()), before);

  // Asked for, the run converts what can be read, and its proof says what was left out.
  EXPECT_EQ(Run(TRunMode::rmConvert, true), TRunResult::rrDone);
  // With the partial option the new table holds exactly the records the check could read.
  EXPECT_EQ(static_cast<int>(ReadTable(NewTable()).size()), readable);
  // The warning text is built from the same readable count that was parsed from the refusal line.
  const std::string leftOut = "Предупреждение: Перенесены только читаемые записи (" + std::to_string(readable) +
                              "): записи с " + std::to_string(readable + 1) +
                              " и дальше из повреждённой таблицы delmo2table.d не перенесены.";
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), leftOut), 2) << "before writing, and by the proof";
  // Compared with the truncated bytes written above, so partial conversion must leave the old
  // table exactly as it was.
  EXPECT_EQ(ReadFile(OldTable()), bytes) << "the old table is never changed";
  EXPECT_NE(ReadFile(LogFile()).find(leftOut), std::string::npos);
}

TEST_F(ConversionTrustTest, PasswordsNeverReachTheLog) {
  WriteTable(OldTable(), CatalogueFields(true), {{{"RegN", Text("1")}}}, "secret-pw-77");
  MakeNew();
  host.passwordAnswers = {"secret-pw-77"};
  // Run is not used here because it resets host, which would clear the password answer set above.
  const auto from = CreateKerbaConversionTable("DatabaseFrom", "TableFrom");
  const auto to = CreateKerbaConversionTable("DatabaseTo", "TableTo");
  TRunOptions options;
  options.Mode = TRunMode::rmCheck;
  options.LogFile = LogFile();
  EXPECT_EQ(TConversionRun(host, *from, *to).Execute(inputs, options), TRunResult::rrDone);
  const std::string log = ReadFile(LogFile());
  EXPECT_NE(log.find("Запрошен пароль"), std::string::npos);
  // Searching for a prefix of the password also catches a partial copy of it in the log.
  EXPECT_EQ(log.find("secret-pw"), std::string::npos);
}

}  // namespace
}  // namespace kavri::test
