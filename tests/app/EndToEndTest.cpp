// The conversion run on small installations made with the engine itself, from
// the table files on disk to the new table file, the picture files and the lists.
#include <gtest/gtest.h>

#include <cstdio>

#include "ConversionRun.h"
#include "JpegSamples.h"
#include "KavriInstallation.h"
#include "KerbaConversionTable.h"
#include "RecordingHost.h"
#include "TestFiles.h"
#include "platform/DateTime.h"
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
  std::string OldTable() const { return inputs.PathFrom + "/Table/delmo2table.d"; }
  std::string NewTable() const { return inputs.PathTo + "/Table/delmo3table.d"; }
  void MakeOld(const std::vector<Values>& records, const std::string& password = {}) {
    WriteTable(OldTable(), CatalogueFields(true), records, password);
  }
  void MakeNew(const std::vector<Values>& records = {}) { WriteTable(NewTable(), newFields, records); }
  TRunResult Run() {
    const auto from = CreateKerbaConversionTable("DatabaseFrom", "TableFrom");
    const auto to = CreateKerbaConversionTable("DatabaseTo", "TableTo");
    return TConversionRun(host, *from, *to).Execute(inputs);
  }
  // The run stops with an error whose text contains part; nothing else changes.
  void ExpectStops(const std::string& part) {
    const std::string before = ReadFile(NewTable());
    try {
      Run();
      ADD_FAILURE() << "no error";
    } catch (const kerba::Exception& e) {
      EXPECT_NE(e.Message.find(part), std::string::npos) << e.Message;
    }
    EXPECT_EQ(ReadFile(NewTable()), before);
    EXPECT_EQ(host.blocks, (std::vector<bool>{false, true}));
    EXPECT_FALSE(Exists(inputs.PathTo + "/spiski"));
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
  WriteFile(inputs.PathFrom + "/spiski/from.txt", "Дар\r\nПокупка\r\n");
  WriteFile(inputs.PathFrom + "/spiski/forma.txt", "not ticked");
  inputs.ListFrom = inputs.ListKol = true;

  ASSERT_EQ(Run(), TRunResult::rrDone);

  EXPECT_EQ(host.log, (Lines{"Каталог скопирован.", "", "Список \"Источник поступления\" скопирован.", "",
                             "Файл kol.txt со списком \"Коллекция\" отсутствует."}));
  EXPECT_EQ(host.messages, (std::vector<RecordedMessage>{{TMessageKind::mkInformation, "Работа завершена."}}));
  EXPECT_EQ(ReadFile(inputs.PathTo + "/spiski/from.txt"), "Дар\r\nПокупка\r\n");
  EXPECT_FALSE(Exists(inputs.PathTo + "/spiski/forma.txt"));

  const std::string img = inputs.PathImg;
  EXPECT_EQ(ReadFile(img + "/КП-1-1.jpg"), later);  // the second КП-1 replaced the first's picture
  EXPECT_EQ(ReadFile(img + "/КП-1-2.jpg"), progressive);
  EXPECT_FALSE(Exists(img + "/КП-2-1.jpg"));
  EXPECT_EQ(ReadFile(img + "/КП-2-2.jpg"), baseline);
  EXPECT_FALSE(Exists(img + "/КП-3-1.jpg"));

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
  const auto stored = [&](const char* name) { return TVariant(kerba::Utf8ToCp1251(img + "/" + name)); };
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
  WriteFile(inputs.PathFrom + "/spiski/from.txt", "list");
  const std::string before = ReadFile(NewTable());
  EXPECT_EQ(Run(), TRunResult::rrRefused);
  EXPECT_EQ(host.messages, (std::vector<RecordedMessage>{
                               {TMessageKind::mkError, "Конечный файл delmo3table.d не должен содержать записей."}}));
  EXPECT_EQ(ReadFile(NewTable()), before);
  EXPECT_FALSE(Exists(inputs.PathTo + "/spiski"));
  EXPECT_EQ(host.blocks, (std::vector<bool>{false, true}));
}

TEST_F(EndToEndTest, OldTableWithoutRecordsWritesNoTableButCopiesLists) {
  MakeOld({});
  MakeNew();
  WriteFile(inputs.PathFrom + "/spiski/kol.txt", "kol");
  inputs.ListKol = true;
  const std::string before = ReadFile(NewTable());
  EXPECT_EQ(Run(), TRunResult::rrDone);
  EXPECT_EQ(ReadFile(NewTable()), before);
  EXPECT_EQ(host.log, (Lines{"", "Список \"Коллекция\" скопирован."}));
  EXPECT_EQ(ReadFile(inputs.PathTo + "/spiski/kol.txt"), "kol");
}

TEST_F(EndToEndTest, FoldersCopiedFromWindowsInOtherLetterCase) {
  WriteTable(inputs.PathFrom + "/TABLE/DELMO2TABLE.D", CatalogueFields(true), {{{"RegN", Text("1")}}});
  WriteTable(inputs.PathTo + "/table/Delmo3Table.d", newFields, {});
  EXPECT_EQ(Run(), TRunResult::rrDone);
  EXPECT_EQ(ReadTable(inputs.PathTo + "/table/Delmo3Table.d").size(), 1u);
  EXPECT_FALSE(Exists(NewTable()));
}

TEST_F(EndToEndTest, ProtectedOldTableAsksForItsPassword) {
  MakeOld({{{"RegN", Text("1")}, {"Title", Text("Секрет")}}}, kerba::Utf8ToCp1251("Пароль"));
  MakeNew();
  host.passwordAnswers = {"wrong", "also wrong", "Пароль"};
  ASSERT_EQ(Run(), TRunResult::rrDone);
  EXPECT_EQ(host.passwordQuestions, 3);
  const RecordedMessage invalid{TMessageKind::mkPlain, "Password is invalid. Try again"};
  EXPECT_EQ(std::count(host.messages.begin(), host.messages.end(), invalid), 2);
  EXPECT_EQ(ReadTable(NewTable()).at(0).at("Title"), Text("Секрет"));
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
  MakeOld({{{"RegN", Text("1")}, {"Img1", TVariant(MakeJpeg(8, 8, false))}},
           {{"RegN", Text("2")}, {"Img1", TVariant(MakeJpeg(8, 8, false))}}});
  inputs.PathImg = dir / "not yet there";
  EXPECT_THROW(TConversionRun(host, *from, *to).Execute(inputs), kerba::Exception);
  EXPECT_EQ(host.log, Lines{"Ошибка в записи 1 (RegN \"1\"), конвертация прервана."});

  host = {};
  std::filesystem::create_directories(inputs.PathImg);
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
  // The engine reports reading by percent, then the run counts the records.
  EXPECT_GT(std::count_if(host.progress.begin(), host.progress.end(),
                          [](const auto& step) { return step.stage == S::psReadOld && step.done > 0 && step.done < 100; }),
            0);
  EXPECT_EQ(host.progress.back().stage, S::psWrite);
  EXPECT_EQ(std::count(host.progress.begin(), host.progress.end(), RecordingHost::Step{S::psCopy, 300, 300}), 1);
  // The engine reports each write of the table up to 100 percent: it is written once.
  EXPECT_EQ(host.Count(S::psWrite, 100), 1u);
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
  EXPECT_TRUE(Exists(inputs.PathImg + "/1-1.jpg"));
  EXPECT_FALSE(Exists(inputs.PathImg + "/2-1.jpg"));
}

TEST_F(EndToEndTest, ImageFolderTooLongForTheNewTableIsRefused) {
  // Img1 and Img2 of the new table hold 255 bytes.
  inputs.PathImg = dir / std::string(240, 'p');
  std::filesystem::create_directories(inputs.PathImg);
  MakeOld({{{"RegN", Text("КП-0001")}, {"Img1", TVariant(MakeJpeg(8, 8, false))}}});
  MakeNew();
  const std::string before = ReadFile(NewTable());
  EXPECT_EQ(Run(), TRunResult::rrRefused);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("вмещает 255"), std::string::npos) << host.messages[0].text;
  EXPECT_EQ(host.focus, std::vector<TFocusTarget>{TFocusTarget::ftImg});
  EXPECT_EQ(ReadFile(NewTable()), before);
  EXPECT_TRUE(std::filesystem::is_empty(inputs.PathImg));
}

TEST_F(EndToEndTest, PicturesThatCannotBeWrittenStopTheRun) {
  MakeNew();
  MakeOld({{{"RegN", Text("ok")}, {"Img1", TVariant(MakeJpeg(8, 8, false))}},
           {{"RegN", Text("../outside")}, {"Img1", TVariant(MakeJpeg(8, 8, false))}}});
  ExpectStops("Cannot create file \"" + inputs.PathImg + "/../outside-1.jpg\".");
  EXPECT_FALSE(Exists(dir / "outside-1.jpg"));
  EXPECT_TRUE(Exists(inputs.PathImg + "/ok-1.jpg"));  // written before the run stopped

  host = {};
  inputs.PathImg = dir / "missing";
  ExpectStops("Cannot create file \"" + inputs.PathImg + "/ok-1.jpg\".");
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
  WriteFile(inputs.PathFrom + "/spiski/kol.txt", "kol");
  const std::vector<std::string> folders = {"--from", inputs.PathFrom, "--images", inputs.PathImg, "--to", inputs.PathTo};

  CliResult result = RunCli(folders + std::vector<std::string>{"--lists", "kol,from"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Каталог скопирован.\n\nФайл from.txt со списком \"Источник поступления\" отсутствует.\n\n"
                        "Список \"Коллекция\" скопирован.\n");
  EXPECT_EQ(result.err, "Работа завершена.\n");
  EXPECT_EQ(ReadFile(inputs.PathImg + "/7-2.jpg"), jpeg);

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
  EXPECT_EQ(result.err.rfind("Не указан каталог программы Kavri v2.x.\n\nUsage: delmoconv2xto3x-cli --from DIR", 0), 0u)
      << result.err;
  EXPECT_NE(result.err.find("--help"), std::string::npos);

  result = RunCli({"--colour", "red"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("unknown option --colour"), std::string::npos);

  result = RunCli({"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("--replace-lists"), std::string::npos);
}

TEST_F(EndToEndTest, CommandLineErrorsAndPasswords) {
  MakeOld({{{"RegN", Text("1")}}}, kerba::Utf8ToCp1251("Пароль"));
  MakeNew();
  const std::vector<std::string> folders = {"--from", inputs.PathFrom, "--images", inputs.PathImg, "--to", inputs.PathTo};
  // No terminal and no password: the table cannot be opened.
  CliResult result = RunCli(folders);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("Invalid password. Table cannot be open"), std::string::npos) << result.err;

  result = RunCli(folders + std::vector<std::string>{"--password", "secret"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err.find("secret"), std::string::npos) << "the password is never printed";
  EXPECT_NE(result.err.find("The password given with --password is wrong."), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("Try again"), std::string::npos) << result.err;

  result = RunCli(folders + std::vector<std::string>{"--password", "Пароль"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Каталог скопирован.\n");
}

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
  WriteTable(cli.PathFrom + "/Table/delmo2table.d", CatalogueFields(true), records);
  WriteTable(cli.PathTo + "/Table/delmo3table.d", newFields, {});
  const CliResult result =
      RunCli({"--from", cli.PathFrom, "--images", cli.PathImg, "--to", cli.PathTo});
  ASSERT_EQ(result.status, 0) << result.err;

  std::vector<Values> byWindow = ReadTable(NewTable());
  std::vector<Values> byCli = ReadTable(cli.PathTo + "/Table/delmo3table.d");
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
    EXPECT_EQ(ReadFile(inputs.PathImg + "/" + file), ReadFile(cli.PathImg + "/" + file));
}

}  // namespace
}  // namespace kavri::test
