// The conversion run on small installations made with the engine itself, from
// the table files on disk to the new table file, the picture files and the lists.
#include <gtest/gtest.h>

#if !defined(_WIN32)  // a POSIX terminal for the Ctrl-C case below
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "ConversionRun.h"
#include "JpegSamples.h"
#include "KavriInstallation.h"
#include "KerbaConversionTable.h"
#include "RecordingHost.h"
#include "TargetChecks.h"
#include "TestFiles.h"
#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/FsPath.h"
#include "support/RunProgram.h"

namespace kavri::test {
namespace {

using kerba::TVariant;
using Lines = std::vector<std::string>;

TVariant Date(int y, int m, int d) {
  int32_t day = 0;
  kerba::TryEncodeDate(y, m, d, day);
  return TVariant::Date(day - kerba::kDateDelta);
}

class EndToEndTest : public ::testing::Test {
 protected:
  EndToEndTest() {
    inputs.PathFrom = dir / "Kavri2";
    inputs.PathImg = dir / "img";
    inputs.PathTo = dir / "Kavri3";
    std::filesystem::create_directories(inputs.PathImg);
    newFields = CatalogueFields(false);
    for (FieldSpec& field : newFields) {
      if (field.name == "Material") field.defaultText = kerba::Utf8ToCp1251("не указан");
      if (field.name == "Kolvo") field.defaultText = "1";
      if (field.name == "Img1") field.defaultText = "none";
      if (field.name == "AppDate") field.defaultText = "NOW";
    }
  }
  std::string OldTable() const { return Native(inputs.PathFrom + "/Table/delmo2table.d"); }
  std::string NewTable() const { return Native(inputs.PathTo + "/Table/delmo3table.d"); }
  void MakeOld(const std::vector<Values>& records, const std::string& password = {}) {
    WriteTable(OldTable(), CatalogueFields(true), records, password);
  }
  void MakeNew(const std::vector<Values>& records = {}) { WriteTable(NewTable(), newFields, records); }
  TRunResult Run(TRunMode mode = TRunMode::rmConvert, bool partial = false) {
    const auto from = CreateKerbaConversionTable("DatabaseFrom", "TableFrom");
    const auto to = CreateKerbaConversionTable("DatabaseTo", "TableTo");
    TRunOptions options;
    options.Mode = mode;
    options.Partial = partial;
    options.LogFile = LogFile();
    return TConversionRun(host, *from, *to).Execute(inputs, options);
  }
  std::string LogFile() const { return Native(dir / "logs/run.log"); }
  // The window's last line: the log's file.
  std::string LogLine() const { return "Журнал: " + LogFile(); }
  // The run stops with an error whose text contains part; nothing else changes.
  void ExpectStops(const std::string& part) {
    const std::string before = ReadFile(NewTable());
    try {
      Run();
      ADD_FAILURE() << "no error";
    } catch (const EConversionError& e) {
      const std::string text = kerba::Cp1251ToUtf8(e.Message);
      EXPECT_NE(text.find(part), std::string::npos) << text;
      // The log keeps why, and what was left.
      EXPECT_NE(std::find(host.log.begin(), host.log.end(), "Файл delmo3table.d не изменён."), host.log.end());
    }
    EXPECT_EQ(ReadFile(NewTable()), before);
    EXPECT_EQ(host.blocks, (std::vector<bool>{false, true}));
    EXPECT_FALSE(Exists(Native(inputs.PathTo + "/spiski")));
  }

  TempDir dir;
  TConversionInputs inputs;
  RecordingHost host;
  std::vector<FieldSpec> newFields;
};

TEST_F(EndToEndTest, ConvertsTheCatalogue) {
  const std::string baseline = MakeJpeg(48, 32, false);
  const std::string progressive = MakeJpeg(32, 48, true);
  const std::string later = MakeJpeg(20, 20, false);
  MakeOld({
      {{"RegN", Text("КП-1")}, {"Title", Text("Ваза")}, {"Material", Text("")}, {"Tech", Text(" ")},
       {"Razmer", Text("10 x 20")}, {"Descr", Text("Описание")}, {"DAct", Date(2001, 2, 3)},
       {"DReg", Date(1999, 12, 31)}, {"Kolvo", TVariant(3)}, {"Note", Text("")},
       {"AppDate", Date(2005, 6, 7)}, {"Img1", TVariant(baseline)}, {"Img2", TVariant(progressive)}},
      {{"RegN", Text("КП-2")}, {"Img2", TVariant(baseline)}, {"From", Text("Дар")}},
      {{"RegN", Text("КП-3")}, {"Img1", TVariant(std::string("GIF89a, not a JPEG"))}, {"Kol", Text("Живопись")}},
      {{"RegN", Text("КП-1")}, {"Img1", TVariant(later)}, {"Sost", Text("хорошее")}},
  });
  MakeNew();
  WriteFile(Native(inputs.PathFrom + "/spiski/from.txt"), "Дар\r\nПокупка\r\n");
  WriteFile(Native(inputs.PathFrom + "/spiski/forma.txt"), "not ticked");
  inputs.ListFrom = inputs.ListKol = true;

  ASSERT_EQ(Run(), TRunResult::rrDone);

  // The picture files written: КП-1's two (the later record's first replaced
  // the earlier one's) and КП-2's second; КП-3's is no JPEG.
  // What the rules leave behind is said before anything is written, and
  // again by the proof, each with its records.
  EXPECT_EQ(host.log,
            (Lines{"Предупреждение: изображение Img1 не в формате JPEG: файл не будет записан, путь сохранится",
                   "  записи (RegN): КП-3",
                   "Предупреждение: RegN повторяется: изображения более поздней записи заменят файлы более ранней",
                   "  записи (RegN): КП-1", "Каталог скопирован.", "", "Список \"Источник поступления\" скопирован.", "",
                   "Файл kol.txt со списком \"Коллекция\" отсутствует.", "",
                   "Скопировано записей: 4. Записано файлов изображений: 3, в каталог " + inputs.PathImg +
                       ". Скопировано списков: 1.",
                   "Сверка: 4 записи, 3 изображения, расхождений нет, 2 предупреждения.",
                   "Предупреждение: изображение Img1 не в формате JPEG и не записано, путь сохранён",
                   "  записи (RegN): КП-3",
                   "Предупреждение: изображение Img1 заменено изображением более поздней записи с тем же RegN: " +
                       Native(inputs.PathImg + "/КП-1-1.jpg"),
                   "  записи (RegN): КП-1", LogLine()}));
  EXPECT_EQ(host.messages, (std::vector<RecordedMessage>{{TMessageKind::mkInformation, "Работа завершена."}}));
  EXPECT_EQ(ReadFile(Native(inputs.PathTo + "/spiski/from.txt")), "Дар\r\nПокупка\r\n");
  EXPECT_FALSE(Exists(Native(inputs.PathTo + "/spiski/forma.txt")));

  const std::string img = inputs.PathImg;
  EXPECT_EQ(ReadFile(Native(img + "/КП-1-1.jpg")), later);  // the second КП-1 replaced the first's picture
  EXPECT_EQ(ReadFile(Native(img + "/КП-1-2.jpg")), progressive);
  EXPECT_FALSE(Exists(Native(img + "/КП-2-1.jpg")));
  EXPECT_EQ(ReadFile(Native(img + "/КП-2-2.jpg")), baseline);
  EXPECT_FALSE(Exists(Native(img + "/КП-3-1.jpg")));

  const std::vector<Values> records = ReadTable(NewTable());
  ASSERT_EQ(records.size(), 4u);
  const Values& first = records[0];
  EXPECT_EQ(first.at("RegN"), Text("КП-1"));
  EXPECT_EQ(first.at("Title"), Text("Ваза"));
  EXPECT_EQ(first.at("Material"), Text("не указан"));  // empty text: the new table's default stays
  EXPECT_EQ(first.at("Tech"), Text(" "));
  EXPECT_EQ(first.at("Razmer"), Text("10 x 20"));
  EXPECT_EQ(first.at("Descr"), Text("Описание"));
  EXPECT_EQ(first.at("DAct"), Date(2001, 2, 3));
  EXPECT_EQ(first.at("DReg"), Date(1999, 12, 31));
  EXPECT_EQ(first.at("Kolvo"), TVariant(3));
  EXPECT_EQ(first.at("AppDate").AsDate(), Date(2005, 6, 7).AsDate());
  const auto stored = [&](const char* name) { return TVariant(kerba::Utf8ToCp1251(img + kerba::PathDelimiter() + name)); };
  EXPECT_EQ(first.at("Img1"), stored("КП-1-1.jpg"));
  EXPECT_EQ(first.at("Img2"), stored("КП-1-2.jpg"));

  const Values& second = records[1];
  EXPECT_TRUE(second.at("Title").IsNull());
  // Always copied: an empty integer is 0 and replaces the default 1; an empty
  // date is Null and replaces the moment the record was appended.
  EXPECT_EQ(second.at("Kolvo"), TVariant(0));
  EXPECT_TRUE(second.at("AppDate").IsNull());
  EXPECT_TRUE(second.at("DAct").IsNull());
  EXPECT_EQ(second.at("Material"), Text("не указан"));  // Null: the default stays
  EXPECT_EQ(second.at("From"), Text("Дар"));
  EXPECT_EQ(second.at("Img1"), TVariant("none"));  // no picture: the default stays
  EXPECT_EQ(second.at("Img2"), stored("КП-2-2.jpg"));

  EXPECT_EQ(records[2].at("Img1"), stored("КП-3-1.jpg"));  // not a JPEG: no file, the path all the same
  EXPECT_EQ(records[2].at("Kol"), Text("Живопись"));
  EXPECT_EQ(records[3].at("Sost"), Text("хорошее"));
  // The auto-increment numbers of the new table count the appended records.
  EXPECT_EQ(records[3].at("Nom").AsInteger() - records[0].at("Nom").AsInteger(), 3);
}

TEST_F(EndToEndTest, NonEmptyNewTableIsLeftAsItWas) {
  MakeOld({{{"RegN", Text("1")}}});
  MakeNew({{{"RegN", Text("already there")}}});
  inputs.ListFrom = true;
  WriteFile(Native(inputs.PathFrom + "/spiski/from.txt"), "list");
  const std::string before = ReadFile(NewTable());
  EXPECT_EQ(Run(), TRunResult::rrRefused);
  EXPECT_EQ(host.messages, (std::vector<RecordedMessage>{
                               {TMessageKind::mkError, "Конечный файл delmo3table.d не должен содержать записей."}}));
  EXPECT_EQ(ReadFile(NewTable()), before);
  EXPECT_FALSE(Exists(Native(inputs.PathTo + "/spiski")));
  EXPECT_EQ(host.blocks, (std::vector<bool>{false, true}));
}

TEST_F(EndToEndTest, OldTableWithoutRecordsWritesNoTableButCopiesLists) {
  MakeOld({});
  MakeNew();
  WriteFile(Native(inputs.PathFrom + "/spiski/kol.txt"), "kol");
  inputs.ListKol = true;
  const std::string before = ReadFile(NewTable());
  EXPECT_EQ(Run(), TRunResult::rrDone);
  EXPECT_EQ(ReadFile(NewTable()), before);
  EXPECT_EQ(host.log, (Lines{"", "Список \"Коллекция\" скопирован.",
                             "", "Скопировано записей: 0. Записано файлов изображений: 0, в каталог " + inputs.PathImg +
                                 ". Скопировано списков: 1.",
                             "Сверка: 0 записей, 0 изображений, расхождений нет.", LogLine()}));
  EXPECT_EQ(ReadFile(Native(inputs.PathTo + "/spiski/kol.txt")), "kol");
}

TEST_F(EndToEndTest, FoldersCopiedFromWindowsInOtherLetterCase) {
  WriteTable(Native(inputs.PathFrom + "/TABLE/DELMO2TABLE.D"), CatalogueFields(true), {{{"RegN", Text("1")}}});
  WriteTable(Native(inputs.PathTo + "/table/Delmo3Table.d"), newFields, {});
  EXPECT_EQ(Run(), TRunResult::rrDone);
  EXPECT_EQ(ReadTable(Native(inputs.PathTo + "/table/Delmo3Table.d")).size(), 1u);
  // No second table beside it (a file system that ignores case makes none anyway).
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kerba::FsPath(inputs.PathTo)))
    names.push_back(kerba::Utf8Path(entry.path().filename()));
  EXPECT_EQ(std::count(names.begin(), names.end(), "table"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Table"), 0);
}

TEST_F(EndToEndTest, ProtectedOldTableAsksForItsPassword) {
  MakeOld({{{"RegN", Text("1")}, {"Title", Text("Секрет")}}}, kerba::Utf8ToCp1251("Пароль"));
  MakeNew();
  host.passwordAnswers = {"wrong", "also wrong", "Пароль"};
  ASSERT_EQ(Run(), TRunResult::rrDone);
  EXPECT_EQ(host.passwordQuestions, 3);
  const RecordedMessage invalid{TMessageKind::mkPasswordInvalid,
                                "Неверный пароль таблицы delmo2table.d программы Kavri v2.x. Попробуйте ещё раз."};
  EXPECT_EQ(std::count(host.messages.begin(), host.messages.end(), invalid), 2);
  EXPECT_EQ(ReadTable(NewTable()).at(0).at("Title"), Text("Секрет"));
  // Deciphering is a step of its own between reading the file and its records.
  using S = TProgressStage;
  const auto at = [&](S stage) {
    return std::find_if(host.progress.begin(), host.progress.end(), [&](const auto& step) { return step.stage == stage; });
  };
  const auto deciphered = std::find_if(host.progress.begin(), host.progress.end(), [](const auto& step) {
    return step.stage == S::psDecipherOld && step.done == step.total && step.total > 0;
  });
  ASSERT_NE(deciphered, host.progress.end());
  EXPECT_LT(at(S::psReadOld), at(S::psDecipherOld));
  EXPECT_LT(deciphered, at(S::psParseOld));
  EXPECT_EQ(at(S::psDecipherNew), host.progress.end()) << "the new table is not protected";
}

TEST_F(EndToEndTest, WrongPasswordsStopTheRun) {
  MakeOld({{{"RegN", Text("1")}}}, "right");
  MakeNew();
  host.passwordAnswers = {"a", "b", "c"};
  ExpectStops("Invalid password. Table cannot be open");
}

TEST_F(EndToEndTest, ErrorsThatStopTheRun) {
  MakeNew();
  // A damaged old table.
  WriteFile(OldTable(), "this is no table image");
  ExpectStops("Error opening table: ");

  // A field the run needs is missing.
  host = {};
  std::vector<FieldSpec> noSost = CatalogueFields(true);
  noSost.erase(std::find_if(noSost.begin(), noSost.end(), [](const FieldSpec& f) { return f.name == "Sost"; }));
  WriteTable(OldTable(), noSost, {{{"RegN", Text("1")}}});
  ExpectStops("Field 'Sost' not found");

  // A text-rule field that holds a number.
  host = {};
  std::vector<FieldSpec> numericMass = CatalogueFields(true);
  for (FieldSpec& f : numericMass)
    if (f.name == "Mass") f = {"Mass", kerba::ftInteger};
  WriteTable(OldTable(), numericMass, {{{"RegN", Text("1")}, {"Mass", TVariant(12)}}});
  ExpectStops("Could not convert variant of type");
}

TEST_F(EndToEndTest, RetryAfterAnErrorStartsFromTheFilesAsTheyAre) {
  // The run uses the same two table components again, as the window does.
  const auto from = CreateKerbaConversionTable("DatabaseFrom", "TableFrom");
  const auto to = CreateKerbaConversionTable("DatabaseTo", "TableTo");
  MakeNew();
  // The third record has a picture and no RegN to name its file after: the
  // run is refused before it writes anything.
  MakeOld({{{"RegN", Text("1")}, {"Img1", TVariant(MakeJpeg(8, 8, false))}},
           {{"RegN", Text("2")}},
           {{"Img1", TVariant(MakeJpeg(8, 8, false))}}});
  EXPECT_EQ(TConversionRun(host, *from, *to).Execute(inputs), TRunResult::rrRefused);
  EXPECT_EQ(host.messages,
            (std::vector<RecordedMessage>{
                {TMessageKind::mkError,
                 "у записи с изображением нет RegN: имя файла изображения составить нельзя: запись 3"}}));
  EXPECT_FALSE(Exists(Native(inputs.PathImg + "/1-1.jpg")));

  host = {};
  MakeOld({{{"RegN", Text("1")}, {"Img1", TVariant(MakeJpeg(8, 8, false))}},
           {{"RegN", Text("2")}, {"Img1", TVariant(MakeJpeg(8, 8, false))}}});
  ASSERT_EQ(TConversionRun(host, *from, *to).Execute(inputs), TRunResult::rrDone);
  EXPECT_EQ(host.messages, (std::vector<RecordedMessage>{{TMessageKind::mkInformation, "Работа завершена."}}));
  EXPECT_EQ(ReadTable(NewTable()).size(), 2u);
}

TEST_F(EndToEndTest, ProgressOfReadingCopyingAndOneWrite) {
  std::vector<Values> records;
  for (int i = 0; i < 300; ++i) records.push_back({{"RegN", Text(std::to_string(i).c_str())}});
  MakeOld(records);
  MakeNew();
  ASSERT_EQ(Run(), TRunResult::rrDone);
  using S = TProgressStage;
  // The engine reports reading by bytes and then by records parsed, and the
  // run counts the records it looks at and copies.
  const auto size = static_cast<int64_t>(std::filesystem::file_size(OldTable()));
  EXPECT_TRUE(host.Reported({S::psReadOld, size, size}));
  EXPECT_GT(std::count_if(host.progress.begin(), host.progress.end(),
                          [](const auto& step) { return step.stage == S::psParseOld && step.done < 300; }),
            10);
  EXPECT_TRUE(host.Reported({S::psParseOld, 300, 300}));
  EXPECT_TRUE(host.Reported({S::psCheck, 300, 300}));
  // The write, and the proof after it.
  EXPECT_TRUE(host.Reported({S::psWrite, 100, 100}));
  EXPECT_TRUE(host.Reported({S::psProof, 300, 300}));
  EXPECT_EQ(host.progress.back().stage, S::psProof);
  EXPECT_EQ(std::count(host.progress.begin(), host.progress.end(), RecordingHost::Step{S::psCopy, 300, 300}), 1);
  // The engine reports each write of the table up to 100 percent: it is written once.
  EXPECT_EQ(std::count(host.progress.begin(), host.progress.end(), RecordingHost::Step{S::psWrite, 100, 100}), 1);
}

TEST_F(EndToEndTest, StoppedRunLeavesTheNewTableUntouched) {
  const std::string jpeg = MakeJpeg(8, 8, false);
  MakeOld({{{"RegN", Text("1")}, {"Img1", TVariant(jpeg)}},
           {{"RegN", Text("2")}, {"Img1", TVariant(jpeg)}},
           {{"RegN", Text("3")}, {"Img1", TVariant(jpeg)}}});
  MakeNew();
  const std::string before = ReadFile(NewTable());
  host.stopAt = [](const RecordingHost::Step& step) { return step.stage == TProgressStage::psCopy && step.done == 1; };
  EXPECT_EQ(Run(), TRunResult::rrStopped);
  EXPECT_EQ(ReadFile(NewTable()), before);
  EXPECT_EQ(host.log.at(1), "Записано файлов изображений: 1, в каталог " + inputs.PathImg + ".");
  EXPECT_TRUE(Exists(Native(inputs.PathImg + "/1-1.jpg")));
  EXPECT_FALSE(Exists(Native(inputs.PathImg + "/2-1.jpg")));
}

TEST_F(EndToEndTest, ImageFolderTooLongForTheNewTableIsRefused) {
  // Img1 and Img2 of the new table hold 255 bytes.
  inputs.PathImg = dir / std::string(240, 'p');
  std::filesystem::create_directories(kerba::FsPath(inputs.PathImg));
  MakeOld({{{"RegN", Text("КП-0001")}, {"Img1", TVariant(MakeJpeg(8, 8, false))}}});
  MakeNew();
  const std::string before = ReadFile(NewTable());
  EXPECT_EQ(Run(), TRunResult::rrRefused);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("вмещает 255"), std::string::npos) << host.messages[0].text;
  EXPECT_EQ(host.focus, std::vector<TFocusTarget>{TFocusTarget::ftImg});
  EXPECT_EQ(ReadFile(NewTable()), before);
  // Nothing was written there: no picture, no probe left behind. (Named one by
  // one: beyond 260 characters Windows' C runtime cannot list the folder.)
  EXPECT_TRUE(kerba::DirectoryExists(inputs.PathImg));
  EXPECT_FALSE(kerba::FileExists(Native(inputs.PathImg + "/КП-0001-1.jpg")));
  EXPECT_FALSE(kerba::FileExists(Native(inputs.PathImg + "/") + kProbeFileName));
}

TEST_F(EndToEndTest, PicturesThatCannotBeWrittenStopTheRun) {
  MakeNew();
  MakeOld({{{"RegN", Text("ok")}, {"Img1", TVariant(MakeJpeg(8, 8, false))}},
           {{"RegN", Text("../outside")}, {"Img1", TVariant(MakeJpeg(8, 8, false))}}});
  ExpectStops("Cannot create file \"" + inputs.PathImg + kerba::PathDelimiter() + "../outside-1.jpg\".");
  EXPECT_FALSE(Exists(dir / "outside-1.jpg"));
  EXPECT_TRUE(Exists(Native(inputs.PathImg + "/ok-1.jpg")));  // written before the run stopped

  // A missing image folder is found before anything is written.
  host = {};
  inputs.PathImg = dir / "missing";
  const std::string before = ReadFile(NewTable());
  EXPECT_EQ(Run(), TRunResult::rrRefused);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text.rfind("В каталог для сохранения изображений " + inputs.PathImg +
                                            " нельзя записать файлы: Cannot create file",
                                        0),
            0u)
      << host.messages[0].text;
  EXPECT_EQ(host.focus, std::vector<TFocusTarget>{TFocusTarget::ftImg});
  EXPECT_EQ(ReadFile(NewTable()), before);
}

// The command line, run as a program.
struct CliResult {
  int status;
  std::string out;
  std::string err;
};

// Runs the command line with the arguments, in folder when one is given.
CliResult RunCli(const std::vector<std::string>& args, const std::string& folder = "") {
  kerba::test::TProgramRun run;
  run.Program = kerba::test::BuiltProgram(KAVRI_CLI_PATH);
  run.Args = args;
  run.Folder = folder;
  const kerba::test::TProgramResult result = kerba::test::RunProgram(run);
  return {result.Status, result.Out, result.Err};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(EndToEndTest, CommandLineExitStatusAndOutput) {
  const std::string jpeg = MakeJpeg(16, 16, true);
  MakeOld({{{"RegN", Text("7")}, {"Img2", TVariant(jpeg)}}});
  MakeNew();
  WriteFile(Native(inputs.PathFrom + "/spiski/kol.txt"), "kol");
  const std::vector<std::string> folders = {"--from", inputs.PathFrom, "--images", inputs.PathImg, "--to", inputs.PathTo};

  CliResult result = RunCli(folders + std::vector<std::string>{"--lists", "kol,from", "--log", LogFile()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Каталог скопирован.\n\nФайл from.txt со списком \"Источник поступления\" отсутствует.\n\n"
                        "Список \"Коллекция\" скопирован.\n\nСкопировано записей: 1. Записано файлов изображений: 1, "
                        "в каталог " + inputs.PathImg + ". Скопировано списков: 1.\n"
                        "Сверка: 1 запись, 1 изображение, расхождений нет.\n" + LogLine() + "\n");
  EXPECT_EQ(result.err, "Работа завершена.\n");
  EXPECT_EQ(ReadFile(Native(inputs.PathImg + "/7-2.jpg")), jpeg);

  // Now the new table holds a record: the run is refused.
  result = RunCli(folders);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Конечный файл delmo3table.d не должен содержать записей.\n");

  result = RunCli({"--images", inputs.PathImg});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Не указан каталог программы Kavri v2.x.\n");

  result = RunCli({"--from", dir / "nonexistent", "--images", dir.Path(), "--to", dir.Path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Неверно указан каталог программы Kavri v2.x.\n");

  // Without arguments: the check's message, then how to call the program.
  result = RunCli({});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("Не указан каталог программы Kavri v2.x.\n\nИспользование: delmoconv2xto3x-cli --from "
                             "КАТАЛОГ",
                             0),
            0u)
      << result.err;
  EXPECT_NE(result.err.find("--help"), std::string::npos);

  result = RunCli({"--colour", "red"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("неизвестный параметр --colour"), std::string::npos);
  EXPECT_NE(result.err.find("Использование:"), std::string::npos);

  result = RunCli({"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("--replace-lists"), std::string::npos);
}

// --check and --verify: 0 nothing found, 1 the conversion would be refused, 3
// the proof found differences, 4 warnings only.
TEST_F(EndToEndTest, CommandLineCheckAndProofStatus) {
  const std::string jpeg = MakeJpeg(16, 16, false);
  MakeOld({{{"RegN", Text("1")}, {"Img1", TVariant(jpeg)}}, {{"RegN", Text("2")}, {"Img2", TVariant(std::string("BM"))}}});
  MakeNew();
  const std::vector<std::string> folders = {"--from", inputs.PathFrom, "--images", inputs.PathImg, "--to", inputs.PathTo};

  CliResult result = RunCli(folders + std::vector<std::string>{"--check"});
  EXPECT_EQ(result.status, 4) << result.out;
  EXPECT_NE(result.out.find("Проверка: 1 предупреждение, конвертацию можно выполнять."), std::string::npos) << result.out;
  EXPECT_FALSE(Exists(Native(inputs.PathImg + "/1-1.jpg")));
  // Its log lies in the new installation's Log folder, named on the last line.
  const std::string lastLine = result.out.substr(result.out.rfind("Журнал: "));
  const std::string logFile = lastLine.substr(std::string("Журнал: ").size(), lastLine.size() - 1 - std::string("Журнал: ").size());
  EXPECT_EQ(logFile.rfind(Native(inputs.PathTo + "/Log/delmoconv2xto3x-"), 0), 0u) << logFile;
  EXPECT_TRUE(Exists(logFile));

  EXPECT_EQ(RunCli(folders).status, 0);
  result = RunCli(folders + std::vector<std::string>{"--verify"});
  EXPECT_EQ(result.status, 4) << result.out;
  WriteFile(Native(inputs.PathImg + "/1-1.jpg"), "changed");
  result = RunCli(folders + std::vector<std::string>{"--verify"});
  EXPECT_EQ(result.status, 3) << result.out;
  EXPECT_NE(result.out.find("Расхождение: файл изображения Img1 отличается"), std::string::npos) << result.out;
  // The new table now holds records: a check finds the run would be refused.
  result = RunCli(folders + std::vector<std::string>{"--check", "--log", LogFile()});
  EXPECT_EQ(result.status, 1) << result.out;
  EXPECT_NE(ReadFile(LogFile()).find("Отказ: Конечный файл delmo3table.d не должен содержать записей."),
            std::string::npos);
  EXPECT_EQ(RunCli(folders + std::vector<std::string>{"--check", "--verify"}).status, 1);
}

TEST_F(EndToEndTest, CommandLineErrorsAndPasswords) {
  MakeOld({{{"RegN", Text("1")}}}, kerba::Utf8ToCp1251("Пароль"));
  MakeNew();
  const std::vector<std::string> folders = {"--from", inputs.PathFrom, "--images", inputs.PathImg, "--to", inputs.PathTo};
  // No terminal and no password: the table cannot be opened.
  CliResult result = RunCli(folders);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("Не удалось открыть таблицу delmo2table.d программы Kavri v2.x (" + OldTable() +
                            "): Ошибка открытия таблицы: Неверный пароль. Таблицу нельзя открыть"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.out.find("Файл delmo3table.d не изменён."), std::string::npos) << result.out;

  result = RunCli(folders + std::vector<std::string>{"--password", "secret"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err.find("secret"), std::string::npos) << "the password is never printed";
  EXPECT_NE(result.err.find("Пароль, указанный в --password, неверен."), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("Попробуйте ещё раз"), std::string::npos) << result.err;

  result = RunCli(folders + std::vector<std::string>{"--password", "Пароль"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.rfind("Каталог скопирован.\n", 0), 0u);
}

#if !defined(_WIN32)
// What a terminal shows of a program, read from its master side until text
// appears (or the program closes the terminal, or time runs out).
std::string ReadTerminal(int master, const std::string& until, std::chrono::seconds limit) {
  std::string shown;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end && (until.empty() || shown.find(until) == std::string::npos)) {
    pollfd fd{master, POLLIN, 0};
    if (::poll(&fd, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // the program closed the terminal
    shown.append(buffer, static_cast<size_t>(n));
  }
  return shown;
}

TEST_F(EndToEndTest, CommandLineCtrlCSaysWhatWasLeftAndExitsWith130) {
  MakeOld({{{"RegN", Text("1")}}}, "secret");
  MakeNew();
  const std::string before = ReadFile(NewTable());
  // The program on a terminal of its own, asking for the password there.
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl(KAVRI_CLI_PATH, KAVRI_CLI_PATH, "--from", inputs.PathFrom.c_str(), "--images", inputs.PathImg.c_str(),
            "--to", inputs.PathTo.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string shown = ReadTerminal(master, "Введите пароль:", std::chrono::seconds(60));
  ASSERT_NE(shown.find("Таблица delmo2table.d программы Kavri v2.x защищена паролем. Введите пароль:"),
            std::string::npos)
      << shown;
  // The prompt is up once the echo is off (what is typed before is dropped).
  for (int i = 0; i < 1000; ++i) {
    termios settings{};
    if (::tcgetattr(master, &settings) == 0 && (settings.c_lflag & ECHO) == 0) break;
    ::usleep(10000);
  }
  // The user types part of a password and presses Ctrl-C, as on any terminal.
  ASSERT_EQ(::write(master, "secr\x03", 5), 5);
  shown += ReadTerminal(master, "", std::chrono::seconds(60));
  ::close(master);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << shown;
  EXPECT_EQ(WEXITSTATUS(status), 130) << shown;
  EXPECT_NE(shown.find("Конвертация остановлена."), std::string::npos) << shown;
  EXPECT_NE(shown.find("Записано файлов изображений: 0, в каталог " + inputs.PathImg + "."), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("Файл delmo3table.d не изменён."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("secr"), std::string::npos) << "what was typed is never shown";
  EXPECT_EQ(ReadFile(NewTable()), before);
}
#else
TEST_F(EndToEndTest, CommandLineCtrlCSaysWhatWasLeftAndExitsWith130) {
  GTEST_SKIP() << "needs a terminal of its own (forkpty); wine gives a program started here no console";
}
#endif

TEST_F(EndToEndTest, CommandLineStoresARelativeImageFolderAsAnAbsoluteOne) {
  MakeOld({{{"RegN", Text("7")}, {"Img1", TVariant(MakeJpeg(8, 8, false))}}});
  MakeNew();
  std::filesystem::create_directories(dir / "work/pictures");
  const CliResult result = RunCli({"--from", inputs.PathFrom, "--images", "pictures", "--to", inputs.PathTo}, dir / "work");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string picture = dir / "work/pictures/7-1.jpg";
  EXPECT_TRUE(Exists(picture));
  EXPECT_EQ(ReadTable(NewTable()).at(0).at("Img1"), TVariant(kerba::Utf8ToCp1251(picture)));
}

TEST_F(EndToEndTest, CommandLineConvertsLikeTheWindow) {
  // The same installation twice: one converted through the run as the window
  // drives it, one by the command line.
  const std::vector<Values> records = {
      {{"RegN", Text("1")}, {"Title", Text("Икона")}, {"Img1", TVariant(MakeJpeg(30, 20, false))},
       {"DAct", Date(2010, 1, 2)}, {"Kolvo", TVariant(2)}},
      {{"RegN", Text("2")}, {"Material", Text("дерево")}, {"Img2", TVariant(MakeJpeg(20, 30, true))}},
  };
  MakeOld(records);
  MakeNew();
  ASSERT_EQ(Run(), TRunResult::rrDone);

  TConversionInputs cli;
  cli.PathFrom = dir / "cli/Kavri2";
  cli.PathImg = dir / "cli/img";
  cli.PathTo = dir / "cli/Kavri3";
  std::filesystem::create_directories(cli.PathImg);
  WriteTable(Native(cli.PathFrom + "/Table/delmo2table.d"), CatalogueFields(true), records);
  WriteTable(Native(cli.PathTo + "/Table/delmo3table.d"), newFields, {});
  const CliResult result =
      RunCli({"--from", cli.PathFrom, "--images", cli.PathImg, "--to", cli.PathTo});
  ASSERT_EQ(result.status, 0) << result.err;

  std::vector<Values> byWindow = ReadTable(NewTable());
  std::vector<Values> byCli = ReadTable(Native(cli.PathTo + "/Table/delmo3table.d"));
  ASSERT_EQ(byWindow.size(), byCli.size());
  for (size_t i = 0; i < byWindow.size(); ++i) {
    for (const auto& [name, value] : byWindow[i]) {
      if (name == "Img1" || name == "Img2") {
        // The same picture names, each in its own image folder.
        std::string window = kerba::VarToStr(value), command = kerba::VarToStr(byCli[i].at(name));
        if (window.rfind(inputs.PathImg, 0) == 0) window.replace(0, inputs.PathImg.size(), "IMG");
        if (command.rfind(cli.PathImg, 0) == 0) command.replace(0, cli.PathImg.size(), "IMG");
        EXPECT_EQ(window, command) << name;
      } else {
        EXPECT_EQ(value, byCli[i].at(name)) << name;
      }
    }
  }
  for (const char* file : {"1-1.jpg", "2-2.jpg"})
    EXPECT_EQ(ReadFile(Native(inputs.PathImg + "/") + file), ReadFile(Native(cli.PathImg + "/") + file));
}

}  // namespace
}  // namespace kavri::test
