// The converter's main window as behaviour, driven through a view of the
// tests' own that records what the window would show and answers its boxes
// and dialogs as a user would.
#include "MainWindowModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "FakeConversionTable.h"
#include "JpegSamples.h"
#include "ShownBox.h"
#include "TestFiles.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/UiHooks.h"

namespace kavri::test {
namespace {

using C = TControl;
using Lines = std::vector<std::string>;

// Stands in for the window: every call the model makes is recorded in a public field for the tests
// to read, and boxes, dialogs and the event pump are answered from fields that the tests set
// before acting.
class FakeView : public TMainWindowView {
 public:
  // Holds entries only for controls that the model passed to SetEnabled, so the Block test can
  // count the entries to prove that no other control was touched.
  std::map<C, bool> enabled;
  // Empty means that no control has the focus; tests set it directly to put the focus where a user
  // would have left it.
  std::optional<C> focus;
  std::map<C, std::string> paths;
  std::map<C, bool> checked;
  Lines log;
  std::vector<Box> shown;
  std::vector<Box> asked;
  bool answer = true;  // to every question
  std::vector<std::string> passwordAnswers;  // in turn; then the user cancels
  Lines passwordPrompts;
  std::vector<std::pair<std::string, std::string>> browses;  // title, start folder
  std::optional<std::string> browseAnswer;                    // none: cancel
  Lines progress;
  bool progressShown = false;
  bool busy = false;
  std::vector<bool> busyWhenAsked;  // the busy cursor at each box
  // Counts every PumpEvents call; the progress test compares it with the number of progress
  // reports.
  int pumps = 0;
  std::function<void()> onPump;  // the user acts while the window takes events
  int closes = 0;
  int closesSoon = 0;

  // A control never passed to SetEnabled counts as enabled, so a fresh view passes
  // AllInputsEnabled before any Block.
  bool Enabled(C control) const { return !enabled.count(control) || enabled.at(control); }

  void SetEnabled(C control, bool on) override {
    enabled[control] = on;
    // A disabled control loses the focus, as in every toolkit.
    if (!on && focus == control) focus = C::ctLog;
  }
  void SetFocus(C control) override { focus = control; }
  std::optional<C> FocusedControl() const override { return focus; }
  void SetPathText(C field, const std::string& path) override { paths[field] = path; }
  void SetChecked(C box, bool on) override { checked[box] = on; }
  void ClearLog() override { log.clear(); }
  void AppendLog(const std::string& line) override { log.push_back(line); }
  // The busy flag is taken before the box is stored, so tests can check the cursor that each box
  // appeared with.
  void ShowMessage(const std::string& caption, const std::string& text, TBoxIcon icon) override {
    busyWhenAsked.push_back(busy);
    shown.push_back({caption, text, icon});
  }
  bool Ask(const std::string& caption, const std::string& question) override {
    busyWhenAsked.push_back(busy);
    asked.push_back({caption, question, TBoxIcon::biNone});
    return answer;
  }
  // The n-th prompt gets passwordAnswers[n-1], and once the prompts outnumber the answers it
  // returns false. With {"secret"}, the first call fills in "secret" and the second cancels. The
  // caption is ignored.
  bool AskPassword(const std::string&, const std::string& prompt, std::string& password) override {
    passwordPrompts.push_back(prompt);
    if (passwordPrompts.size() > passwordAnswers.size()) return false;
    password = passwordAnswers[passwordPrompts.size() - 1];
    return true;
  }
  // The title and start folder are recorded on every call; on cancel, chosen is left untouched.
  bool BrowseFolder(const std::string& title, const std::string& start, std::string& chosen) override {
    browses.push_back({title, start});
    if (!browseAnswer) return false;
    chosen = *browseAnswer;
    return true;
  }
  // Only the text is kept; the position and total are dropped, because tests compare the rendered
  // text such as "50% из 4 МБ".
  void ShowProgress(const std::string& text, int64_t, int64_t) override {
    progress.push_back(text);
    progressShown = true;
  }
  void HideProgress() override { progressShown = false; }
  void SetBusy(bool on) override { busy = on; }
  // The callable is moved into a local before it runs, so the action can pump again or set a new
  // onPump without destroying the lambda that is running.
  void PumpEvents() override {
    ++pumps;
    if (onPump) {
      auto act = std::move(onPump);  // once
      act();
    }
  }
  // Each notification is appended, so a single run shows up as {true, false}.
  void RunStateChanged(bool running) override { runStates.push_back(running); }
  void Close() override { ++closes; }
  void CloseSoon() override { ++closesSoon; }

  std::vector<bool> runStates;  // each start and end of a run
  void ShowLogFile(const std::string& path) override { logFile = path; }
  void OpenFolder(const std::string& folder) override { opened.push_back(folder); }
  bool AskDefaultNo(const std::string& caption, const std::string& question) override {
    askedDefaultNo.push_back({caption, question, TBoxIcon::biNone});
    return answerDefaultNo;
  }
  std::string logFile;  // the log file the window offers; empty: none
  Lines opened;         // folders opened
  // The default-No questions, such as the one about a damaged table, are kept apart from asked so
  // that tests can tell the two kinds of question apart.
  std::vector<Box> askedDefaultNo;
  // False by default, so the damaged-table test sees the refusal first and then switches to yes.
  bool answerDefaultNo = false;
};

// The controls that Block toggles. ctLog is not among them, so it stays enabled and FakeView can
// move the focus there when the focused control is disabled.
const C kInputs[] = {C::ctPathFrom, C::ctFrom,   C::ctPathImg, C::ctImg,     C::ctPathTo, C::ctTo,    C::ctListFrom,
                     C::ctListForma, C::ctListKol, C::ctCheck,   C::ctUncheck, C::ctOK,     C::ctCancel, C::ctCheckRun};

// The members are declared with model last because the model keeps references to view, from and
// to. Declaration order is construction order, so those members exist before the model binds to
// them.
class MainWindowModelTest : public ::testing::Test {
 protected:
  MainWindowModelTest() : model(view, from, to) {
    from.fields = to.fields = CatalogueFieldNames();
    // A zero interval lets the model take events at every progress report without waiting, which
    // the pump count in the progress test relies on.
    model.EventsInterval = std::chrono::milliseconds(0);
  }
  // Three installation folders with their tables, as a real run needs them.
  void MakeInstallations() {
    WriteFile(dir / "old/Table/delmo2table.d", "old");
    WriteFile(dir / "new/Table/delmo3table.d", "new");
    std::filesystem::create_directories(dir / "img");
    model.SetPath(C::ctPathFrom, dir / "old");
    model.SetPath(C::ctPathImg, dir / "img");
    model.SetPath(C::ctPathTo, dir / "new");
  }
  bool AllInputsEnabled() const {
    for (C input : kInputs)
      if (!view.Enabled(input)) return false;
    return true;
  }
  std::string Img() const { return dir / "img"; }

  TempDir dir;
  FakeView view;
  FakeConversionTable from;
  FakeConversionTable to;
  TMainWindowModel model;
};

// Showing the window empties the v2.x and v3.x paths but keeps the image folder. It also clears
// the log, focuses the first browse button and resets the dialog title to the generic one.
TEST_F(MainWindowModelTest, ShowingClearsTheInstallationPathsAndTheLogAndFocusesBrowse) {
  model.SetPath(C::ctPathFrom, "/a");
  model.SetPath(C::ctPathImg, "/img");
  model.SetPath(C::ctPathTo, "/c");
  view.log = {"old log"};
  model.FormShow();
  EXPECT_EQ(view.paths[C::ctPathFrom], "");
  EXPECT_EQ(view.paths[C::ctPathTo], "");
  EXPECT_EQ(model.Path(C::ctPathImg), "/img");
  EXPECT_TRUE(view.log.empty());
  EXPECT_EQ(view.focus, C::ctFrom);
  EXPECT_EQ(model.BrowseTitle(), "Выберите каталог");
}

// After a choice, the focus moves on to the next browse button; after the last button it moves to
// the first list box. On cancel it returns to the button that was pressed.
TEST_F(MainWindowModelTest, BrowseFillsThePathAndMovesTheFocus) {
  const struct {
    C button;
    const char* title;
    C field;
    C focusOnChoice;
  } cases[] = {
      {C::ctFrom, "Выберите каталог программы Kavri v2.x.", C::ctPathFrom, C::ctTo},
      {C::ctImg, "Выберите каталог для сохранения изображений", C::ctPathImg, C::ctTo},
      {C::ctTo, "Выберите каталог программы Kavri v3.x.", C::ctPathTo, C::ctListFrom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    view.browses.clear();
    view.browseAnswer = "/chosen/Папка";
    view.log = {"log of an earlier run"};
    model.BrowseClicked(c.button);
    ASSERT_EQ(view.browses.size(), 1u);
    EXPECT_EQ(view.browses[0].first, c.title);
    EXPECT_EQ(model.BrowseTitle(), c.title);
    EXPECT_EQ(model.Path(c.field), "/chosen/Папка");
    EXPECT_EQ(view.paths[c.field], "/chosen/Папка");
    EXPECT_EQ(view.focus, c.focusOnChoice);
    EXPECT_TRUE(view.log.empty());

    // Cancel: the path stays, the log is cleared all the same, the focus goes back.
    view.browseAnswer.reset();
    view.log = {"log of an earlier run"};
    model.BrowseClicked(c.button);
    // The second dialog starts at the folder chosen the first time, because the field now holds
    // it.
    EXPECT_EQ(view.browses.back().second, "/chosen/Папка") << "the dialog opens at the chosen folder";
    EXPECT_EQ(model.Path(c.field), "/chosen/Папка");
    EXPECT_TRUE(view.log.empty());
    EXPECT_EQ(view.focus, c.button);
  }
}

// Trace: nothing is set, so the image dialog starts at "". The v2.x dialog also starts at "" and
// picks /kavri/2.x. The v3.x field is empty, so its dialog starts at the last choice, /kavri/2.x,
// and is cancelled. The v2.x dialog then starts at its own field, /kavri/2.x.
TEST_F(MainWindowModelTest, FolderDialogOpensAtTheFieldsFolderElseAtTheOneChosenLast) {
  model.BrowseClicked(C::ctImg);  // nothing chosen yet: the view's home folder
  view.browseAnswer = "/kavri/2.x";
  model.BrowseClicked(C::ctFrom);
  view.browseAnswer.reset();
  model.BrowseClicked(C::ctTo);
  model.BrowseClicked(C::ctFrom);
  EXPECT_EQ(view.browses, (std::vector<std::pair<std::string, std::string>>{
                              {"Выберите каталог для сохранения изображений", ""},
                              {"Выберите каталог программы Kavri v2.x.", ""},
                              {"Выберите каталог программы Kavri v3.x.", "/kavri/2.x"},
                              {"Выберите каталог программы Kavri v2.x.", "/kavri/2.x"}}));
}

// Check-all runs twice to show that ticking already ticked boxes changes nothing. One box is
// unticked before uncheck-all, so uncheck-all meets a mix of states.
TEST_F(MainWindowModelTest, CheckAndUncheckAllLists) {
  model.ListToggled(C::ctListForma, true);
  EXPECT_TRUE(model.Ticked(C::ctListForma));
  for (int twice = 0; twice < 2; ++twice) {
    model.CheckAllClicked();
    for (C box : {C::ctListFrom, C::ctListForma, C::ctListKol}) {
      EXPECT_TRUE(model.Ticked(box));
      EXPECT_TRUE(view.checked[box]);
    }
  }
  model.ListToggled(C::ctListKol, false);
  model.UncheckAllClicked();
  for (C box : {C::ctListFrom, C::ctListForma, C::ctListKol}) {
    EXPECT_FALSE(model.Ticked(box));
    EXPECT_FALSE(view.checked[box]);
  }
}

// With the focus on ctListKol, Block(false) disables that box, and FakeView moves the focus to
// ctLog. Block(true) must therefore restore ctListKol itself; re-enabling alone would leave the
// focus on the log.
TEST_F(MainWindowModelTest, BlockDisablesTheThirteenInputsOnlyAndGivesTheFocusBack) {
  view.focus = C::ctListKol;
  model.Block(false);
  for (C input : kInputs) EXPECT_FALSE(view.Enabled(input));
  EXPECT_EQ(view.enabled.size(), std::size(kInputs)) << "the memos are not touched";
  model.Block(true);
  EXPECT_TRUE(AllInputsEnabled());
  EXPECT_EQ(view.focus, C::ctListKol);
}

// Each row is where Enter lands. The browse buttons open their dialog, Check and Uncheck set the
// list boxes, and Cancel closes. OK, any other control or no focus at all start a run, which stops
// at the missing v2.x folder.
TEST_F(MainWindowModelTest, EnterPressesTheFocusedButtonAndElsewhereRuns) {
  const Box noFrom{"Ошибка", "Не указан каталог программы Kavri v2.x.", TBoxIcon::biError};
  const struct {
    std::optional<C> focus;
    const char* browseTitle;  // the folder dialog Enter opens; nullptr: none
    bool ticked;              // the list boxes afterwards, ticked first
    int closes;
    bool runs;
  } cases[] = {
      {C::ctFrom, "Выберите каталог программы Kavri v2.x.", true, 0, false},
      {C::ctImg, "Выберите каталог для сохранения изображений", true, 0, false},
      {C::ctTo, "Выберите каталог программы Kavri v3.x.", true, 0, false},
      {C::ctCheck, nullptr, true, 0, false},
      {C::ctUncheck, nullptr, false, 0, false},
      {C::ctCancel, nullptr, true, 1, false},
      {C::ctOK, nullptr, false, 0, true},
      {C::ctListKol, nullptr, false, 0, true},
      {C::ctPathImg, nullptr, false, 0, true},
      {C::ctLog, nullptr, false, 0, true},
      {std::nullopt, nullptr, false, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focus ? static_cast<int>(*c.focus) : -1);
    // The fake is reset by assignment, not replaced, because the model holds a reference to this
    // very object.
    view = FakeView();
    // Every case starts from chb_tf(true); afterwards only the Uncheck case expects ctListKol to
    // be unticked.
    model.chb_tf(true);
    view.focus = c.focus;
    EXPECT_TRUE(model.KeyDown(TWindowKey::wkEnter));
    EXPECT_EQ(view.browses.size(), c.browseTitle ? 1u : 0u);
    if (c.browseTitle) {
      EXPECT_EQ(view.browses[0].first, c.browseTitle);
    }
    // A run that starts refuses the empty folders, and unticks nothing.
    EXPECT_EQ(model.Ticked(C::ctListKol), c.ticked || c.runs);
    EXPECT_EQ(view.closes, c.closes);
    EXPECT_EQ(view.shown, (c.runs ? std::vector<Box>{noFrom} : std::vector<Box>{}));
    EXPECT_EQ(view.runStates, (c.runs ? std::vector<bool>{true, false} : std::vector<bool>{}));
  }
}

// Enter with every field empty runs, fails on the missing v2.x folder and moves the focus to that
// field's browse button.
TEST_F(MainWindowModelTest, EnterRunsTheConversionAndEscapeCloses) {
  EXPECT_TRUE(model.KeyDown(TWindowKey::wkEnter));
  EXPECT_EQ(view.shown, (std::vector<Box>{{"Ошибка", "Не указан каталог программы Kavri v2.x.", TBoxIcon::biError}}));
  EXPECT_EQ(view.focus, C::ctFrom);
  EXPECT_EQ(view.closes, 0);
  // Escape closes, also while the inputs are disabled.
  model.Block(false);
  EXPECT_TRUE(model.KeyDown(TWindowKey::wkEscape));
  EXPECT_EQ(view.closes, 1);
  // CloseRequested answers true without calling Close itself: the count is still 1 here and
  // reaches 2 only through CancelClicked.
  EXPECT_TRUE(model.CloseRequested());
  model.CancelClicked();
  EXPECT_EQ(view.closes, 2);
}

// The rows show the order of the checks: the v2.x folder first, then the image folder, then the
// v3.x folder, then whether each installation holds its own table. In the second row v3.x is
// given, yet the missing image folder is reported. The focus moves from ctCancel to the browse
// button of the field at fault.
TEST_F(MainWindowModelTest, MessageBoxesOfTheChecks) {
  MakeInstallations();
  const std::string old = dir / "old", img = dir / "img", newer = dir / "new";
  const struct {
    std::string from, img, to;
    const char* text;
    C focus;
  } cases[] = {
      {"", "", "", "Не указан каталог программы Kavri v2.x.", C::ctFrom},
      {old, "", newer, "Не указан каталог для сохранения изображений.", C::ctImg},
      {old, img, "", "Не указан каталог программы Kavri v3.x.", C::ctTo},
      {newer, img, newer, "Неверно указан каталог программы Kavri v2.x.", C::ctFrom},
      {old, img, old, "Неверно указан каталог программы Kavri v3.x.", C::ctTo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    view.shown.clear();
    model.SetPath(C::ctPathFrom, c.from);
    model.SetPath(C::ctPathImg, c.img);
    model.SetPath(C::ctPathTo, c.to);
    view.focus = C::ctCancel;
    model.OkClicked();
    EXPECT_EQ(view.shown, (std::vector<Box>{{"Ошибка", c.text, TBoxIcon::biError}}));
    EXPECT_EQ(view.focus, c.focus);
    EXPECT_TRUE(AllInputsEnabled());
  }
}

// The target already has spiski/kol.txt and every question is answered no. The file keeps its old
// text, the list count is 0 and the proof adds a warning. from.txt is ticked but absent from the
// source, so it is only logged.
TEST_F(MainWindowModelTest, FinishedRunLeavesTheWindowReadyForTheNext) {
  MakeInstallations();
  from.records = {OldCatalogueRecord("1")};
  WriteFile(dir / "old/spiski/kol.txt", "kol");
  WriteFile(dir / "new/spiski/kol.txt", "older kol");
  model.ListToggled(C::ctListKol, true);
  model.ListToggled(C::ctListFrom, true);
  view.answer = false;

  model.KeyDown(TWindowKey::wkEnter);

  ASSERT_EQ(view.asked.size(), 1u);
  EXPECT_EQ(view.asked[0].caption, "Подтверждение замены файла");
  EXPECT_EQ(view.asked[0].text,
            "Папка уже содержит файл \"" + (dir / "new/spiski/kol.txt") + "\".\nЗаменить существующий файл?");
  EXPECT_EQ(ReadFile(dir / "new/spiski/kol.txt"), "older kol");
  EXPECT_EQ(view.shown, (std::vector<Box>{{"Сообщение", "Работа завершена.", TBoxIcon::biInformation}}));
  EXPECT_EQ(view.log, (Lines{"Каталог скопирован.", "", "Файл from.txt со списком \"Источник поступления\" отсутствует.",
                             "", "Список \"Коллекция\" не скопирован: файл kol.txt уже есть и оставлен прежним.",
                             "", "Скопировано записей: 1. Записано файлов изображений: 0, в каталог " + Img() +
                                 ". Скопировано списков: 0.",
                             // The list kept as it was is not its source: the proof says so.
                             "Сверка: 1 запись, 0 изображений, расхождений нет, 1 предупреждение.",
                             "Предупреждение: список kol.txt в Kavri v3.x отличается от исходного",
                             "Журнал: " + model.LogFile()}));
  // The window offers the log's folder.
  EXPECT_EQ(view.logFile, model.LogFile());
  // rfind(prefix, 0) == 0 checks that the name starts with the prefix: the log lives in new/Log
  // and its name begins with delmoconv2xto3x-.
  EXPECT_EQ(model.LogFile().rfind(Native(dir / "new/Log/delmoconv2xto3x-"), 0), 0u) << model.LogFile();
  model.OpenLogFolderClicked();
  // The log-folder button opens the folder of the log file, not the file itself.
  EXPECT_EQ(view.opened, Lines{kerba::ExtractFilePath(model.LogFile())});
  EXPECT_EQ(view.focus, C::ctCancel);
  // A finished run clears both installation paths and unticks the lists, but keeps the image
  // folder for the next run.
  EXPECT_EQ(model.Path(C::ctPathFrom), "");
  EXPECT_EQ(model.Path(C::ctPathTo), "");
  EXPECT_EQ(model.Path(C::ctPathImg), Img());
  for (C box : {C::ctListFrom, C::ctListForma, C::ctListKol}) EXPECT_FALSE(model.Ticked(box));
  EXPECT_TRUE(AllInputsEnabled());
  EXPECT_FALSE(model.Running());
  EXPECT_EQ(to.records.size(), 1u);
}

// A target table that already holds a record stops the run before any copying. The paths and focus
// stay as they were, and the target table is closed again.
TEST_F(MainWindowModelTest, NonEmptyNewTableIsReportedAndTheFocusStaysWhereItWas) {
  MakeInstallations();
  to.records = {FakeRecord{}};
  view.focus = C::ctListKol;
  model.KeyDown(TWindowKey::wkEnter);
  EXPECT_EQ(view.shown,
            (std::vector<Box>{{"Ошибка", "Конечный файл delmo3table.d не должен содержать записей.", TBoxIcon::biError}}));
  EXPECT_TRUE(AllInputsEnabled());
  EXPECT_EQ(model.Path(C::ctPathFrom), dir / "old");
  EXPECT_TRUE(to.Called("Close"));
  EXPECT_EQ(view.focus, C::ctListKol);
}

// Giving the second record's Sost a number makes the run fail at record 2. The box carries the
// application caption and the engine's reason. RegN appears exactly as stored, markup included.
TEST_F(MainWindowModelTest, ErrorOfTheRunGoesToTheGeneralErrorBoxAndEnterRetries) {
  MakeInstallations();
  from.records = {OldCatalogueRecord("1"), OldCatalogueRecord("<b>2</b>")};
  from.records[1]["Sost"] = FakeValue::Num(5);
  view.focus = C::ctListForma;
  model.KeyDown(TWindowKey::wkEnter);
  const std::string reason = "Could not convert variant of type (String) into type (Double)";
  EXPECT_EQ(view.shown, (std::vector<Box>{{"Kavri converter v1 to v2.x",
                                           "Ошибка в записи 2 (RegN \"<b>2</b>\") таблицы delmo2table.d: " + reason,
                                           TBoxIcon::biError}}));
  // The log keeps what failed and why once the box is closed.
  EXPECT_EQ(view.log, (Lines{"Ошибка в записи 2 (RegN \"<b>2</b>\"), конвертация прервана.", "Ошибка: " + reason,
                             "Записано файлов изображений: 0, в каталог " + Img() + ".",
                             "Файл delmo3table.d не изменён.", "Журнал: " + model.LogFile()}));
  // Both tables closed and the window ready again, the focus where it was.
  EXPECT_FALSE(from.open || to.open);
  EXPECT_TRUE(to.records.empty());
  EXPECT_TRUE(AllInputsEnabled());
  EXPECT_EQ(view.focus, C::ctListForma);
  EXPECT_FALSE(view.progressShown);
  EXPECT_FALSE(view.busy);
  // The last entry belongs to the error box, so the busy cursor was off before the box appeared.
  EXPECT_FALSE(view.busyWhenAsked.back()) << "the box had the normal cursor";

  // Enter starts the run again with the folders still filled in.
  from.records[1]["Sost"] = FakeValue::Str("ok");
  // The paths were kept after the failure, so Enter alone reruns, and both records now arrive in
  // the target.
  model.KeyDown(TWindowKey::wkEnter);
  EXPECT_EQ(view.shown.back(), (Box{"Сообщение", "Работа завершена.", TBoxIcon::biInformation}));
  EXPECT_EQ(to.records.size(), 2u);
}

// EAbort from the engine ends the run without any box, yet the log still says that the target was
// left unchanged.
TEST_F(MainWindowModelTest, SilentAbortShowsNothing) {
  MakeInstallations();
  from.onOpen = [] { throw kerba::EAbort(); };
  model.OkClicked();
  EXPECT_TRUE(view.shown.empty());
  EXPECT_TRUE(AllInputsEnabled());
  ASSERT_GE(view.log.size(), 2u);
  // The second-to-last line is checked because the journal line follows it.
  EXPECT_EQ(view.log[view.log.size() - 2], "Файл delmo3table.d не изменён.");
}

// The old table claims 4 << 20 bytes, shown as "4 МБ". The new table file holds "new", 3 bytes,
// hence "из 3 Б" at 0% when it is opened.
TEST_F(MainWindowModelTest, RunShowsProgressWithABusyCursorAndTheInputsDisabled) {
  MakeInstallations();
  from.records = {OldCatalogueRecord("1"), OldCatalogueRecord("2")};
  from.fileBytes = 4 << 20;
  bool checked = false;
  to.onOpen = [&] {
    // The run opens the new table a second time for the proof, and by then the first read has
    // already been checked.
    if (checked) return;  // the proof reads the new table again
    checked = true;
    EXPECT_TRUE(view.progressShown);
    EXPECT_EQ(view.progress.back(), "Чтение delmo3table.d: 0% из 3 Б");
    EXPECT_TRUE(view.busy);
    for (C input : kInputs) EXPECT_FALSE(view.Enabled(input));
  };
  model.OkClicked();
  EXPECT_TRUE(checked);
  // The old table's read as it went, then its records, the look at them and the copy.
  for (const char* text : {"Чтение delmo2table.d: 50% из 4 МБ", "Чтение записей delmo2table.d: 2 из 2",
                           "Проверка записей: 2 из 2", "Скопировано записей: 2 из 2"})
    EXPECT_NE(std::find(view.progress.begin(), view.progress.end(), text), view.progress.end()) << text;
  // At least one pump per report after the first. The minus one allows the first report to come
  // before any pump.
  EXPECT_GE(view.pumps, static_cast<int>(view.progress.size()) - 1) << "the window took events at each report";
  EXPECT_FALSE(view.progressShown);
  EXPECT_FALSE(view.busy);
  EXPECT_FALSE(view.busyWhenAsked.back()) << "the box at the end had the normal cursor";
  EXPECT_EQ(view.shown.back().text, "Работа завершена.");
}

// On the first pump of the run, the fake puts the focus on Cancel and presses Enter. KeyDown
// reports the key as handled, but the counts below show that neither a close nor a second run
// followed.
TEST_F(MainWindowModelTest, EnterDuringARunStartsNothing) {
  MakeInstallations();
  from.records = {OldCatalogueRecord("1")};
  // Not even on a button that had the focus before the inputs were disabled.
  view.onPump = [&] {
    view.focus = C::ctCancel;
    EXPECT_TRUE(model.KeyDown(TWindowKey::wkEnter));
  };
  model.KeyDown(TWindowKey::wkEnter);
  // Once for the run, once for the proof that reads it back.
  EXPECT_EQ(std::count(to.calls.begin(), to.calls.end(), "Open"), 2);
  EXPECT_EQ(view.shown, (std::vector<Box>{{"Сообщение", "Работа завершена.", TBoxIcon::biInformation}}));
  EXPECT_EQ(view.closes, 0);
  EXPECT_EQ(view.runStates, (std::vector<bool>{true, false})) << "one run, started and ended";
}

// to.onOpen arms the pump to press Escape once the new table is open. The first time, the stop
// question is answered no and the run finishes; the second time it is answered yes.
TEST_F(MainWindowModelTest, EscapeDuringARunAsksAndStops) {
  MakeInstallations();
  from.records = {OldCatalogueRecord("1"), OldCatalogueRecord("2")};
  from.records[0]["Img1"] = FakeValue::Bytes(MakeJpeg(8, 8, false));
  bool escaped = false;
  to.onOpen = [&] {
    if (escaped) return;  // once: the proof reads the new table again
    escaped = true;
    view.onPump = [&] { model.KeyDown(TWindowKey::wkEscape); };
  };
  view.answer = false;  // first: go on
  model.KeyDown(TWindowKey::wkEnter);
  ASSERT_EQ(view.asked.size(), 1u);
  EXPECT_EQ(view.asked[0], (Box{"Подтверждение", "Остановить конвертацию?", TBoxIcon::biNone}));
  EXPECT_FALSE(view.busyWhenAsked.at(0)) << "the question had the normal cursor";
  EXPECT_EQ(view.shown.back().text, "Работа завершена.");
  EXPECT_EQ(view.closes, 0);

  // Now stop: nothing saved, the log says what was written, the window is ready.
  MakeInstallations();
  to.calls.clear();
  to.records.clear();
  view.shown.clear();
  view.answer = true;
  view.focus = C::ctListKol;  // the run left it on "Отмена / Выход", which Enter would press
  escaped = false;
  model.KeyDown(TWindowKey::wkEnter);
  // Two in all: one for each run, since the second run was stopped at its first question.
  EXPECT_EQ(view.asked.size(), 2u);
  EXPECT_TRUE(view.shown.empty());
  EXPECT_EQ(view.log, (Lines{"Конвертация остановлена.", "Записано файлов изображений: 0, в каталог " + Img() + ".",
                             "Файл delmo3table.d не изменён.", "Журнал: " + model.LogFile()}));
  EXPECT_FALSE(to.Called("Append"));
  EXPECT_FALSE(to.Called("SaveToFile"));
  EXPECT_FALSE(from.open || to.open);
  EXPECT_TRUE(AllInputsEnabled());
  EXPECT_EQ(model.Path(C::ctPathFrom), dir / "old");
  EXPECT_FALSE(view.busy);
  EXPECT_EQ(view.closes, 0);

  // After the run Escape closes the window again.
  model.KeyDown(TWindowKey::wkEscape);
  EXPECT_EQ(view.closes, 1);
}

// Closing in the middle of a run asks to stop, and CloseRequested refuses the close while the run
// goes on. Once the answer yes has ended the run without saving, the model asks the view to close
// soon, and a later CloseRequested accepts.
TEST_F(MainWindowModelTest, ClosingDuringARunStopsItFirstAndClosesOnceItHasEnded) {
  MakeInstallations();
  from.records = {OldCatalogueRecord("1")};
  to.onOpen = [&] { view.onPump = [&] { EXPECT_FALSE(model.CloseRequested()); }; };
  view.answer = true;
  model.OkClicked();
  EXPECT_EQ(view.asked.size(), 1u);
  EXPECT_FALSE(to.Called("SaveToFile"));
  EXPECT_FALSE(from.open || to.open);
  EXPECT_EQ(view.closesSoon, 1);
  EXPECT_TRUE(model.CloseRequested());
}

// The engine reaches the view only through UiHooks. The model gives the password request a prompt
// naming the v2.x table, and turns the engine's English message into the Russian box with the
// application caption and no icon.
TEST_F(MainWindowModelTest, PasswordPromptAndEngineMessagesGoToTheView) {
  MakeInstallations();
  from.records = {OldCatalogueRecord("1")};
  std::string given;
  from.onOpen = [&] {
    std::string password;
    ASSERT_TRUE(kerba::UiHooks().AskPassword("delmo2table.d", password));
    given = password;
    kerba::UiHooks().ShowMessage("Password is invalid. Try again");
  };
  view.passwordAnswers = {"secret"};
  model.OkClicked();
  EXPECT_EQ(given, "secret");
  EXPECT_EQ(view.passwordPrompts, Lines{"Таблица delmo2table.d программы Kavri v2.x защищена паролем. Введите пароль:"});
  EXPECT_EQ(view.shown.at(0), (Box{"Kavri converter v1 to v2.x",
                                   "Неверный пароль таблицы delmo2table.d программы Kavri v2.x. Попробуйте ещё раз.",
                                   TBoxIcon::biNone}));
}


// The check run writes nothing and creates no spiski folder even with a list ticked. The one
// warning comes from the second record's image, which is not a JPEG. The paths, ticks and focus
// stay for the real run, and the log file exists on disk.
TEST_F(MainWindowModelTest, CheckButtonChecksWithoutWritingAndOffersTheLog) {
  MakeInstallations();
  from.records = {OldCatalogueRecord("1"), OldCatalogueRecord("2")};
  from.records[1]["Img1"] = FakeValue::Bytes("not a jpeg");
  model.ListToggled(C::ctListKol, true);
  view.focus = C::ctCheckRun;
  model.CheckRunClicked();
  EXPECT_FALSE(to.Called("Append"));
  EXPECT_FALSE(to.Called("SaveToFile"));
  EXPECT_FALSE(Exists(dir / "new/spiski"));
  EXPECT_TRUE(std::find(view.log.begin(), view.log.end(), "Проверка: 1 предупреждение, конвертацию можно выполнять.") !=
              view.log.end());
  EXPECT_EQ(view.shown, (std::vector<Box>{{"Сообщение", "Проверка: 1 предупреждение, конвертацию можно выполнять.",
                                            TBoxIcon::biInformation}}));
  // The folders stay for the run that follows, the focus where it was.
  EXPECT_EQ(model.Path(C::ctPathFrom), dir / "old");
  EXPECT_TRUE(model.Ticked(C::ctListKol));
  EXPECT_TRUE(AllInputsEnabled());
  EXPECT_EQ(view.focus, C::ctCheckRun);
  EXPECT_EQ(view.log.back(), "Журнал: " + model.LogFile());
  EXPECT_EQ(view.logFile, model.LogFile());
  EXPECT_TRUE(Exists(model.LogFile()));
  // A new run hides the last one's log until its own is written.
  view.onPump = [&] { EXPECT_EQ(view.logFile, ""); };
  model.OkClicked();
  EXPECT_EQ(view.logFile, model.LogFile());
}

// The engine reads two records and then reports the damage. The default-No question comes first,
// and refusing it converts nothing and ends in an error box. Answering yes converts the two
// records that were read.
TEST_F(MainWindowModelTest, DamagedOldTableIsConvertedInPartOnlyOnYes) {
  MakeInstallations();
  from.records = {OldCatalogueRecord("1"), OldCatalogueRecord("2")};
  from.damage = "Buffer structure corruption!";
  model.OkClicked();
  ASSERT_EQ(view.askedDefaultNo.size(), 1u);
  EXPECT_EQ(view.askedDefaultNo[0].caption, "Повреждённая таблица");
  // rfind(prefix, 0) == 0 checks only the start, so text after the reported cause is free.
  EXPECT_EQ(view.askedDefaultNo[0].text.rfind("Таблица delmo2table.d повреждена: прочитать удалось 2 записи, "
                                              "первая нечитаемая - запись 3 (Buffer structure corruption!).",
                                              0),
            0u)
      << view.askedDefaultNo[0].text;
  EXPECT_FALSE(to.Called("Append"));
  EXPECT_EQ(view.shown.back().icon, TBoxIcon::biError);

  view.answerDefaultNo = true;
  view.shown.clear();
  model.OkClicked();
  EXPECT_EQ(to.records.size(), 2u);
  EXPECT_EQ(view.shown.back().text, "Работа завершена.");
}

}  // namespace
}  // namespace kavri::test
