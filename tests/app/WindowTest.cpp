/*
 * Tests the converter's main window, TfmMain, through real Qt widgets, clicks and keys: its
 * controls' places and texts, the tab order, Enter and Escape, the folder dialog, progress during
 * a run, and how message boxes and escaping errors are shown. WindowTest builds the window over
 * fake tables, records every message box through RecordingMessageBoxes, and replaces the folder
 * dialog with a hook that records each title and answers from browseAnswer. WindowReadTest builds
 * the window over the engine's own tables and watches the progress bar's paints with an event
 * filter that can press Escape in the middle of a read. Paths reach the window through its Model,
 * as a chosen folder would.
 */
#include "delmoconv2xto3xU.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QProgressBar>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <optional>

#include "AppTexts.h"
#include "FakeConversionTable.h"
#include "KavriInstallation.h"
#include "KerbaConversionTable.h"
#include "JpegSamples.h"
#include "KavriApplication.h"
#include "PasswordDialog.h"
#include "RecordingMessageBoxes.h"
#include "TestFiles.h"
#include "platform/UiHooks.h"

namespace kavri::test {
namespace {

const QString kError = QStringLiteral("Ошибка");
const QString kMessage = QStringLiteral("Сообщение");
const QString kAppTitle = QStringLiteral("Kavri converter v1 to v2.x");

class WindowTest : public ::testing::Test {
 protected:
  // When browseAnswer is empty the hook returns false, as a cancelled dialog does, and leaves the
  // folder alone; otherwise it writes the answer into folder.
  WindowTest() {
    MakeWindowOverFakeTables(window, from, to);
    window->BrowseFolderDialog.Hook = [this](const QString& title, QString& folder) {
      titles.push_back(title);
      if (!browseAnswer) return false;
      folder = *browseAnswer;
      return true;
    };
  }
  // The window is destroyed first, then the UI hooks are reset, so hooks that a test installed,
  // such as InstallQtUiHooks, do not carry into the next test.
  ~WindowTest() override {
    window.reset();
    kerba::ResetUiHooks();
  }

  void Show() {
    window->show();
    // The window must be active before focus and key events reach it; the ASSERT returns only from
    // Show, not from the test.
    QApplication::setActiveWindow(&*window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*window));
  }
  // A key as the user presses it: to the focused control, or the window.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // With no focused widget the key goes to the window itself, so window-level keys such as
    // Escape still arrive.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target != nullptr ? target : &*window, key, modifiers);
  }
  QWidget* Focus() const { return QApplication::focusWidget(); }
  // Three installation folders with their tables, as a real run needs them.
  void MakeInstallations() {
    // The table files sit where each installation keeps them, under Table; the old and new folders
    // and the image folder all lie inside the test's scratch folder.
    WriteFile(dir / "old/Table/delmo2table.d", "old");
    WriteFile(dir / "new/Table/delmo3table.d", "new");
    std::filesystem::create_directories(dir / "img");
    SetPaths(QString::fromStdString(dir / "old"), QString::fromStdString(dir / "img"),
             QString::fromStdString(dir / "new"));
  }
  // Paths as the folder dialog puts them.
  void SetPaths(const QString& from, const QString& img, const QString& to) {
    // Set through the Model rather than typed into the read-only line edits, the same way a chosen
    // folder arrives.
    window->Model.SetPath(TControl::ctPathFrom, from.toStdString());
    window->Model.SetPath(TControl::ctPathImg, img.toStdString());
    window->Model.SetPath(TControl::ctPathTo, to.toStdString());
  }
  // The controls a run disables; the intro memo and the log are not among them, so the log can
  // still be focused and scrolled.
  std::vector<QWidget*> Inputs() const {
    const TfmMain& w = *window;
    return {w.pathFrom, w.bFrom,  w.pathImg, w.bImg,     w.pathTo, w.bTo,    w.chbFrom,
            w.chbForma, w.chbKol, w.bCheck,  w.bUncheck, w.bOK,    w.bCancel, w.bCheckRun};
  }
  // One entry per log line, so a test can look for a whole line or take the last one.
  QStringList Log() const { return window->mmDone->toPlainText().split('\n'); }

  TempDir dir;
  RecordingMessageBoxes boxes;
  FakeConversionTable* from;
  FakeConversionTable* to;
  // Held in an optional so the destructor can destroy the window before the hooks are reset.
  std::optional<TfmMain> window;
  std::vector<QString> titles;
  std::optional<QString> browseAnswer;
};

TEST_F(WindowTest, WindowAndControlsAsDescribed) {
  TfmMain& w = *window;
  EXPECT_EQ(w.objectName(), "fmMain");
  EXPECT_EQ(w.windowTitle(), "Kavri converter v2.x to v3.x");
  EXPECT_EQ(w.size(), QSize(609, 449));
  // Equal minimum and maximum sizes keep the window from being resized.
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  // Window managers that ignore those hints leave a dialog without them too.
  EXPECT_EQ(w.windowType(), Qt::Dialog);
  EXPECT_EQ(w.parentWidget(), nullptr);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(w.font().family(), "MS Sans Serif");
  EXPECT_EQ(w.font().pixelSize(), 11);
  EXPECT_FALSE(w.font().bold());

  // Labels and the group box caption use this navy; check boxes stay black.
  const QColor navy(0, 0, 128);
  const struct {
    QWidget* widget;
    QWidget* parent;
    QRect place;
    QString text;
  } controls[] = {
      {w.lbFrom, &w, {8, 136, 264, 13}, "Каталог программы Kavri v2.x"},
      {w.lbTo, &w, {8, 248, 264, 13}, "Каталог программы Kavri v3.x"},
      {w.Bevel1, &w, {352, 0, 2, 449}, ""},
      {w.lbImg1, &w, {8, 184, 230, 13}, "Каталог для сохранения изображений"},
      {w.lbImg2, &w, {8, 200, 230, 13}, "из программы Kavri v2.x"},
      {w.pathFrom, &w, {24, 154, 233, 21}, ""},
      {w.bFrom, &w, {264, 152, 83, 25}, "Выбрать"},
      {w.pathTo, &w, {24, 266, 233, 21}, ""},
      {w.bTo, &w, {262, 264, 83, 25}, "Выбрать"},
      {w.gbLists, &w, {8, 296, 337, 105}, " Копировать списки "},
      {w.chbFrom, w.gbLists, {16, 24, 158, 17}, "Источник поступления"},
      {w.chbForma, w.gbLists, {16, 40, 144, 17}, "Форма поступления"},
      {w.chbKol, w.gbLists, {200, 24, 87, 17}, "Коллекция"},
      {w.bCheck, w.gbLists, {14, 64, 99, 25}, "Выбрать все"},
      {w.bUncheck, w.gbLists, {126, 64, 99, 25}, "Сбросить все"},
      {w.bOK, &w, {126, 416, 83, 25}, "OK"},
      {w.bCancel, &w, {224, 416, 121, 25}, "Отмена / Выход"},
      {w.Memo, &w, {8, 8, 337, 113}, ""},
      // The log leaves room below it for the button that opens its file's folder.
      {w.mmDone, &w, {360, 8, 241, 401}, ""},
      {w.bCheckRun, &w, {24, 416, 95, 25}, "Проверить"},
      {w.bLogFolder, &w, {360, 416, 241, 25}, "Открыть папку журнала"},
      {w.pathImg, &w, {24, 218, 233, 21}, ""},
      {w.bImg, &w, {262, 216, 83, 25}, "Выбрать"},
  };
  // Each row checks parent and geometry; the qobject_cast chain then checks text, bold font and
  // colour by kind, so the bevel and the two text boxes get only parent and geometry checked.
  for (const auto& c : controls) {
    // Class name plus text tells rows apart in a failure; the three path edits share an empty text
    // and are told apart only by their place.
    SCOPED_TRACE(c.widget->metaObject()->className() + (" " + c.text.toStdString()));
    EXPECT_EQ(c.widget->parentWidget(), c.parent);
    EXPECT_EQ(c.widget->geometry(), c.place);
    if (auto* label = qobject_cast<QLabel*>(c.widget)) {
      EXPECT_EQ(label->text(), c.text);
      EXPECT_TRUE(label->font().bold());
      EXPECT_EQ(label->palette().color(QPalette::WindowText), navy);
    } else if (auto* box = qobject_cast<QCheckBox*>(c.widget)) {
      EXPECT_EQ(box->text(), c.text);
      EXPECT_TRUE(box->font().bold());
      EXPECT_EQ(box->palette().color(QPalette::WindowText), QColor(Qt::black));
      EXPECT_FALSE(box->isChecked());
    } else if (auto* button = qobject_cast<QPushButton*>(c.widget)) {
      EXPECT_EQ(button->text(), c.text);
      EXPECT_TRUE(button->font().bold());
      // Neither default nor auto-default, so no button acts as the dialog's default button.
      EXPECT_FALSE(button->isDefault());
      EXPECT_FALSE(button->autoDefault());
    } else if (auto* edit = qobject_cast<QLineEdit*>(c.widget)) {
      EXPECT_TRUE(edit->isReadOnly());
      EXPECT_TRUE(edit->text().isEmpty());
    }
  }
  EXPECT_EQ(w.gbLists->title(), " Копировать списки ");
  EXPECT_TRUE(w.gbLists->font().bold());
  EXPECT_EQ(w.gbLists->palette().color(QPalette::WindowText), navy);
  EXPECT_EQ(w.Bevel1->frameShape(), QFrame::VLine);

  for (QPushButton* browse : {w.bFrom, w.bImg, w.bTo}) EXPECT_EQ(browse->toolTip(), "Укажите каталог");
  for (QPushButton* plain : {w.bCheck, w.bUncheck, w.bOK, w.bCancel}) EXPECT_TRUE(plain->toolTip().isEmpty());

  EXPECT_TRUE(w.Memo->isReadOnly());
  EXPECT_EQ(w.Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(w.Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QStringList memoLines;
  // The memo's text comes from the same eight intro lines the program uses, and every block is
  // centred.
  for (const char* line : texts::kIntroLines) memoLines.append(QString::fromUtf8(line));
  ASSERT_EQ(memoLines.size(), 8);
  EXPECT_EQ(w.Memo->toPlainText().split('\n'), memoLines);
  for (QTextBlock block = w.Memo->document()->begin(); block.isValid(); block = block.next())
    EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  // The memo takes the window's button colour as its background, so it reads as part of the window
  // rather than an input.
  EXPECT_EQ(w.Memo->palette().color(QPalette::Base), w.palette().color(QPalette::Button));
  EXPECT_TRUE(w.mmDone->isReadOnly());
  EXPECT_EQ(w.mmDone->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(w.BrowseFolderDialog.Title, "Выберите каталог");
}

TEST_F(WindowTest, ShowingClearsTheInstallationPathsAndTheLogAndFocusesBrowse) {
  SetPaths("/a", "/img", "/c");
  window->mmDone->setPlainText("old log");
  // Showing clears the two installation paths and the log but keeps the image folder, and puts
  // focus on the first browse button.
  Show();
  EXPECT_TRUE(window->pathFrom->text().isEmpty());
  EXPECT_TRUE(window->pathTo->text().isEmpty());
  EXPECT_EQ(window->pathImg->text(), "/img");
  EXPECT_TRUE(window->mmDone->toPlainText().isEmpty());
  EXPECT_EQ(Focus(), window->bFrom);
  for (QCheckBox* box : {window->chbFrom, window->chbForma, window->chbKol}) EXPECT_FALSE(box->isChecked());
}

TEST_F(WindowTest, TabOrder) {
  Show();
  TfmMain& w = *window;
  const std::vector<QWidget*> order = {w.Memo,  w.pathFrom, w.bFrom,    w.pathImg, w.bImg,
                                       w.pathTo, w.bTo,     w.chbFrom,  w.chbForma, w.chbKol,
                                       w.bCheck, w.bUncheck, w.bCheckRun, w.bOK, w.bCancel, w.mmDone, w.Memo};
  // The walk starts at the memo; the list ends with the memo again, so the last Tab proves focus
  // wraps around from the log.
  w.Memo->setFocus();
  for (size_t i = 1; i < order.size(); ++i) {
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focus(), order[i]) << "after " << order[i - 1]->metaObject()->className() << " #" << i - 1;
  }
}

TEST_F(WindowTest, BrowseButtonsGoThroughTheFolderDialog) {
  Show();
  TfmMain& w = *window;
  std::vector<QString> startedAt;
  // Same as the fixture's hook, but also records the folder the dialog would open at.
  w.BrowseFolderDialog.Hook = [&](const QString& title, QString& folder) {
    titles.push_back(title);
    startedAt.push_back(folder);
    if (!browseAnswer) return false;
    folder = *browseAnswer;
    return true;
  };
  w.mmDone->setPlainText("log of an earlier run");
  // browseAnswer is still empty here, so this first dialog is cancelled and pathImg stays as it
  // was.
  QTest::mouseClick(w.bImg, Qt::LeftButton);  // cancelled
  browseAnswer = "/chosen/Папка";
  QTest::mouseClick(w.bTo, Qt::LeftButton);
  EXPECT_EQ(titles, (std::vector<QString>{"Выберите каталог для сохранения изображений",
                                          "Выберите каталог программы Kavri v3.x."}));
  // Nothing chosen yet: the dialog opens at the home folder.
  EXPECT_EQ(startedAt, (std::vector<QString>{QDir::homePath(), QDir::homePath()}));
  EXPECT_EQ(w.BrowseFolderDialog.Title, "Выберите каталог программы Kavri v3.x.");
  EXPECT_EQ(w.pathTo->text(), "/chosen/Папка");
  EXPECT_EQ(w.Model.Path(TControl::ctPathTo), "/chosen/Папка");
  // After the v3.x folder is chosen, focus moves on to the first list check box.
  EXPECT_EQ(Focus(), w.chbFrom);
  // Choosing a folder clears the log left by an earlier run.
  EXPECT_TRUE(w.mmDone->toPlainText().isEmpty());
}
TEST_F(WindowTest, CheckAndUncheckAllLists) {
  Show();
  TfmMain& w = *window;
  QTest::mouseClick(w.chbForma, Qt::LeftButton);
  EXPECT_TRUE(w.Model.Ticked(TControl::ctListForma)) << "a click on a box reaches the window's behaviour";
  QTest::mouseClick(w.bCheck, Qt::LeftButton);
  for (QCheckBox* box : {w.chbFrom, w.chbForma, w.chbKol}) EXPECT_TRUE(box->isChecked());
  // A second click on "Выбрать все" leaves every box ticked: it sets, not toggles.
  QTest::mouseClick(w.bCheck, Qt::LeftButton);
  for (QCheckBox* box : {w.chbFrom, w.chbForma, w.chbKol}) EXPECT_TRUE(box->isChecked());
  // One box cleared by hand first, so "Сбросить все" is tested from a mixed state.
  w.chbKol->setChecked(false);
  QTest::mouseClick(w.bUncheck, Qt::LeftButton);
  for (QCheckBox* box : {w.chbFrom, w.chbForma, w.chbKol}) EXPECT_FALSE(box->isChecked());
}

TEST_F(WindowTest, EnterRunsTheConversionFromAnyControlWithAnyModifier) {
  Show();
  TfmMain& w = *window;
  const ShownBox noFrom{kError, "Не указан каталог программы Kavri v2.x.", TBoxIcon::biError};
  size_t expected = 0;
  // Five controls times four modifiers gives twenty presses; each must show exactly one box, so
  // expected counts 1 to 20.
  for (QWidget* control : std::initializer_list<QWidget*>{w.Memo, w.pathImg, w.chbKol, w.bOK, w.mmDone}) {
    for (Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
      control->setFocus();
      Press(Qt::Key_Return, modifiers);
      ASSERT_EQ(boxes.shown.size(), ++expected);
      EXPECT_EQ(boxes.shown.back(), noFrom);
      // The refusal names the missing v2.x folder and moves focus to its browse button.
      EXPECT_EQ(Focus(), w.bFrom);
    }
  }
  w.mmDone->setFocus();  // the refusal put it on "Выбрать", which Enter would press
  // The keypad's Enter, with its own modifier, starts the run the same way and adds a twenty-first
  // box.
  Press(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(boxes.shown.size(), expected + 1);
  EXPECT_TRUE(w.isVisible());
}

TEST_F(WindowTest, EscapeClosesAlsoWhileTheInputsAreDisabled) {
  Show();
  // Block(false) disables every input, including "Отмена / Выход", so Escape must be handled by
  // the window itself.
  window->Model.Block(false);
  for (QWidget* input : Inputs()) EXPECT_FALSE(input->isEnabled());
  Press(Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, CheckButtonLogsTheSummaryAndOffersTheLogsFolder) {
  Show();
  MakeInstallations();
  // One record is enough for the check to find no problems.
  from->records = {OldCatalogueRecord("1")};
  EXPECT_FALSE(window->bLogFolder->isVisible());
  QTest::mouseClick(window->bCheckRun, Qt::LeftButton);
  EXPECT_TRUE(Log().contains("Проверка: проблем не найдено, конвертацию можно выполнять."));
  // The check run never appends to the new table.
  EXPECT_FALSE(to->Called("Append"));
  ASSERT_FALSE(window->Model.LogFile().empty());
  // The last log line names the log file, and the button that opens its folder appears only after
  // a run, with that path as tooltip.
  EXPECT_EQ(Log().back(), QString::fromStdString("Журнал: " + window->Model.LogFile()));
  EXPECT_TRUE(window->bLogFolder->isVisible());
  EXPECT_TRUE(window->bLogFolder->isEnabled());
  EXPECT_EQ(window->bLogFolder->toolTip(), QString::fromStdString(window->Model.LogFile()));
}

TEST_F(WindowTest, CancelButtonCloses) {
  Show();
  QTest::mouseClick(window->bCancel, Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, RunShowsProgressWithABusyCursorAndTheInputsDisabled) {
  Show();
  MakeInstallations();
  from->records = {OldCatalogueRecord("1"), OldCatalogueRecord("2")};
  const QRect logBefore = window->mmDone->geometry();
  bool checked = false;
  // onOpen runs while the new table is being opened in the middle of the run, so these checks see
  // the window in its running state; an ASSERT here leaves only the lambda.
  to->onOpen = [&] {
    checked = true;
    EXPECT_TRUE(window->pbProgress->isVisible());
    // "3 Б" is the size of new/Table/delmo3table.d, which MakeInstallations wrote as the three
    // bytes "new".
    EXPECT_EQ(window->pbProgress->text(), "Чтение delmo3table.d: 0% из 3 Б");
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    for (QWidget* input : Inputs()) EXPECT_FALSE(input->isEnabled());
    // Inside the log, along its bottom edge: nothing else moves.
    EXPECT_EQ(window->pbProgress->parentWidget(), window->mmDone);
    EXPECT_TRUE(window->mmDone->rect().contains(window->pbProgress->geometry()));
    EXPECT_EQ(window->mmDone->geometry(), logBefore);
  };
  window->mmDone->setFocus();  // Enter on a button would press that button
  Press(Qt::Key_Return);
  // Proves the checks above ran at all.
  EXPECT_TRUE(checked);
  // After the run the progress bar is hidden, the busy cursor is gone, and the finish message is
  // shown.
  EXPECT_FALSE(window->pbProgress->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(boxes.shown.back().text, "Работа завершена.");
}

TEST_F(WindowTest, ClosingDuringARunStopsItFirst) {
  Show();
  MakeInstallations();
  from->records = {OldCatalogueRecord("1")};
  // The close is queued, so it arrives only when the run lets events through, and then while the
  // run is still going.
  to->onOpen = [&] { QMetaObject::invokeMethod(&*window, &QWidget::close, Qt::QueuedConnection); };
  boxes.answer = true;
  window->mmDone->setFocus();  // Enter on a button would press that button
  Press(Qt::Key_Return);
  // Closing mid-run asks once whether to stop; answered yes, nothing is saved and both tables end
  // up closed.
  EXPECT_EQ(boxes.asked.size(), 1u);
  EXPECT_FALSE(to->Called("SaveToFile"));
  EXPECT_FALSE(from->open || to->open);
  QTest::qWait(20);  // the window closes once the run has ended
  EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, DisabledControlsLookDisabled) {
  TfmMain& w = *window;
  // Each list control is black while enabled but gets another colour when disabled, so a blocked
  // window looks blocked.
  for (QWidget* control : std::initializer_list<QWidget*>{w.chbFrom, w.chbForma, w.chbKol, w.bCheck, w.bUncheck}) {
    SCOPED_TRACE(control->metaObject()->className());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) {
      EXPECT_EQ(control->palette().color(QPalette::Active, role), QColor(Qt::black));
      EXPECT_NE(control->palette().color(QPalette::Disabled, role), QColor(Qt::black));
    }
  }
}

TEST_F(WindowTest, QtsMessageBoxesShowPlainTextAndAskInRussian) {
  // With no box hooks installed, MessageBoxes() shows Qt's own boxes, which need a timer to be
  // inspected and answered.
  SetMessageBoxes(nullptr);  // Qt's own boxes
  std::vector<QString> seen;
  const auto inspectAndAnswer = [&](QMessageBox::StandardButton answer) {
    // The zero-time timer fires once the modal box's own event loop runs; it records the box's
    // button texts and clicks the wanted answer.
    QTimer::singleShot(0, [&, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      for (QAbstractButton* button : box->buttons()) seen.push_back(button->text());
      box->button(answer)->click();
    });
  };
  inspectAndAnswer(QMessageBox::Ok);
  // The markup in this text must show as written, which the PlainText check covers.
  MessageBoxes().Show(nullptr, kAppTitle, "Cannot create file \"<i>x</i>-1.jpg\".", TBoxIcon::biError);
  inspectAndAnswer(QMessageBox::No);
  EXPECT_FALSE(MessageBoxes().Ask(nullptr, "Подтверждение", "Остановить конвертацию?"));
  // The first entry is the OK of the shown box; the question's two buttons may come in either
  // order, so only they are sorted, "Да" before "Нет".
  std::sort(seen.begin() + 1, seen.end());
  EXPECT_EQ(seen, (std::vector<QString>{"OK", "Да", "Нет"}));
  // Puts the recording boxes back for the rest of the fixture's life.
  SetMessageBoxes(&boxes);
}

TEST_F(WindowTest, QtsOwnTextsAreRussian) {
  // Qt's own strings come out in Russian, checked on one of the file dialog's texts.
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Перейти к:");
}

// An object whose event handler fails, as a handler of the program might.
class FailingObject : public QObject {
 public:
  bool event(QEvent* e) override {
    // A user event makes the handler throw the engine's exception, as a failing write in a handler
    // would.
    if (e->type() == QEvent::User) throw kerba::Exception("Stream write error");
    return QObject::event(e);
  }
};

TEST_F(WindowTest, ApplicationShowsErrorsThatEscapeEventHandlers) {
  FailingObject failing;
  QEvent event(QEvent::User);
  // The exception leaves event(); the application must report it as one error box with the app
  // title and the exception's text.
  QCoreApplication::sendEvent(&failing, &event);
  EXPECT_EQ(boxes.shown, (std::vector<ShownBox>{{kAppTitle, "Stream write error", TBoxIcon::biError}}));
}

TEST_F(WindowTest, SilentAbortShowsNothing) {
  // EAbort is a silent stop: no box for it.
  RunHandler([] { throw kerba::EAbort(); });
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WindowTest, EngineMessagesUseTheApplicationsTitle) {
  // After InstallQtUiHooks, the engine's messages go through the message boxes under the app title
  // and with no icon.
  InstallQtUiHooks();
  kerba::UiHooks().ShowMessage("Password is invalid. Try again");
  EXPECT_EQ(boxes.shown, (std::vector<ShownBox>{{kAppTitle, "Password is invalid. Try again", TBoxIcon::biNone}}));
}

TEST_F(WindowTest, LongPathShowsItsBeginningAndEndAndAllOfItAsTooltip) {
  Show();
  TfmMain& w = *window;
  w.pathFrom->setText("/home/kavri/2.x");
  // A short path fits and is shown whole; the tooltip always holds the whole path.
  EXPECT_EQ(w.pathFrom->ShownText(), "/home/kavri/2.x");
  EXPECT_EQ(w.pathFrom->toolTip(), "/home/kavri/2.x");
  const QString longPath = "/media/archive/museum/backups/2019/before the move/Kavri 2.x installation";
  w.pathFrom->setText(longPath);
  const QString shown = w.pathFrom->ShownText();
  EXPECT_TRUE(shown.startsWith("/media")) << shown.toStdString();
  // A long path is shown as its start, an ellipsis (U+2026) and its end, while text() still holds
  // all of it.
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("installation")) << shown.toStdString();
  EXPECT_EQ(w.pathFrom->toolTip(), longPath);
  EXPECT_EQ(w.pathFrom->text(), longPath);  // the field holds the whole path
  // Painted shortened: a picture of it differs from one of the whole path
  // cut at the box's end.
  const QImage shortened = w.pathFrom->grab().toImage();
  // With focus and the cursor at the start, the box paints the whole path cut at its right edge
  // instead.
  w.pathFrom->setFocus();
  w.pathFrom->setCursorPosition(0);
  const QImage whole = w.pathFrom->grab().toImage();
  EXPECT_NE(shortened, whole);
}

TEST_F(WindowTest, ReadOnlyTextShowsNoCaret) {
  for (QWidget* box : std::initializer_list<QWidget*>{window->Memo, window->mmDone}) {
    // cursorWidth is not a QWidget member and the two boxes are of different classes, hence the
    // branch; a zero width means no caret is drawn.
    const int width = box == window->Memo ? window->Memo->cursorWidth() : window->mmDone->cursorWidth();
    EXPECT_EQ(width, 0) << box->metaObject()->className();
  }
  // Still selectable, by mouse and by keyboard.
  EXPECT_TRUE(window->mmDone->textInteractionFlags() & Qt::TextSelectableByKeyboard);
}

TEST_F(WindowTest, TheFocusedButtonShowsItsOutlineFromTheStart) {
  Show();
  ASSERT_EQ(Focus(), window->bFrom);
  // The focus outline is drawn from the first show, before any key has been pressed.
  EXPECT_TRUE(window->testAttribute(Qt::WA_KeyboardFocusChange));
  // bFrom and bImg are alike but for the focus.
  ASSERT_EQ(window->bFrom->size(), window->bImg->size());
  // The two buttons differ only in focus, so differing pictures mean the outline is painted.
  EXPECT_NE(window->bFrom->grab().toImage(), window->bImg->grab().toImage());
}

// A run over the engine's own tables, with an old table large enough that
// its file is read in several pieces.
class WindowReadTest : public ::testing::Test {
 protected:
  WindowReadTest() {
    std::vector<Values> records;
    const std::string bytes(1 << 20, 'x');  // a megabyte that is no picture
    // Twenty-four records, each with a megabyte in Img1, make a table of over 24 MB, read in
    // several pieces.
    for (int i = 1; i <= 24; ++i) records.push_back({{"RegN", Text(std::to_string(i).c_str())}, {"Img1", kerba::TVariant(bytes)}});
    WriteTable(dir / "old/Table/delmo2table.d", CatalogueFields(true), records);
    MakeNewTable();
    std::filesystem::create_directories(dir / "img");
    window.emplace(CreateKerbaConversionTable("DatabaseFrom", "TableFrom"),
                   CreateKerbaConversionTable("DatabaseTo", "TableTo"));
    // With no interval the window handles events at each progress report, so it paints and can see
    // Escape during the read.
    window->Model.EventsInterval = std::chrono::milliseconds(0);  // the window takes events at every report
    window->show();
    QApplication::setActiveWindow(&*window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&*window));
    // The filter goes on after showing, so it records the run's paints rather than the first show.
    window->pbProgress->installEventFilter(&watcher);
  }
  ~WindowReadTest() override { window.reset(); }

  // An empty new table; rebuilt before the second run because the first one wrote into it.
  void MakeNewTable() { WriteTable(dir / "new/Table/delmo3table.d", CatalogueFields(false), {}); }
  void Start() {
    window->Model.SetPath(TControl::ctPathFrom, dir / "old");
    window->Model.SetPath(TControl::ctPathImg, dir / "img");
    window->Model.SetPath(TControl::ctPathTo, dir / "new");
    // Enter presses the focused button: after a run the focus is on "Отмена / Выход".
    window->bOK->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(window->bOK, Qt::Key_Return);
  }

  // Sees the progress bar painted; when told, presses Escape the first time
  // it is painted in the middle of reading the old table.
  class Watcher : public QObject {
   public:
    bool eventFilter(QObject* watched, QEvent* event) override {
      // Only paints are watched; every event is let through unchanged.
      if (event->type() != QEvent::Paint) return false;
      const QString text = static_cast<QProgressBar*>(watched)->text();
      painted.push_back(text);
      // Mid-read means a read text of the old table that is neither at 0% nor at 100%.
      const bool midRead = text.startsWith("Чтение delmo2table.d: ") && !text.startsWith("Чтение delmo2table.d: 0%") &&
                           !text.startsWith("Чтение delmo2table.d: 100%");
      if (midRead && escapeMidRead && !escapePressed) {
        escapePressed = true;
        // Posted, not sent, so the Escape is handled after this paint finishes, as a real key
        // press would be.
        QCoreApplication::postEvent(static_cast<QWidget*>(watched)->window(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      }
      return false;
    }
    std::vector<QString> painted;
    bool escapeMidRead = false;
    bool escapePressed = false;
  };

  TempDir dir;
  RecordingMessageBoxes boxes;
  std::optional<TfmMain> window;
  Watcher watcher;
};

TEST_F(WindowReadTest, TheWindowIsPaintedAndAnswersEscapeWhileTheOldTableIsRead) {
  // Escape in the middle of the read asks; "no" goes on to the end.
  watcher.escapeMidRead = true;
  // Escape mid-read asks to stop; answering no lets the run go on to the end.
  boxes.answer = false;
  Start();
  ASSERT_TRUE(watcher.escapePressed);
  ASSERT_EQ(boxes.asked.size(), 1u);
  EXPECT_EQ(boxes.asked[0].text, "Остановить конвертацию?");
  EXPECT_EQ(boxes.shown.back().text, "Работа завершена.");
  const auto seen = [&](const QString& text) {
    return std::find(watcher.painted.begin(), watcher.painted.end(), text) != watcher.painted.end();
  };
  // The read painted as it went: by the bytes of the file, then by records.
  int midRead = 0;
  for (const QString& text : watcher.painted)
    if (text.startsWith("Чтение delmo2table.d: ") && !text.contains(" 0% ") && !text.contains(" 100% ")) ++midRead;
  // At least two mid-read paints show the file was read and painted in several pieces.
  EXPECT_GE(midRead, 2);
  // After the bytes come the records: all 24 of them reported.
  EXPECT_TRUE(seen("Чтение записей delmo2table.d: 24 из 24")) << watcher.painted.size();

  // Now "yes": the run ends at once, in the middle of the read.
  MakeNewTable();
  watcher.painted.clear();
  // The watcher, boxes and flag are reset so the second run is judged on its own paints and boxes.
  watcher.escapePressed = false;
  boxes.asked.clear();
  boxes.shown.clear();
  boxes.answer = true;
  Start();
  ASSERT_EQ(boxes.asked.size(), 1u);
  // A stop answered yes shows no finish box; the outcome goes only to the log.
  EXPECT_TRUE(boxes.shown.empty());
  for (const QString& text : watcher.painted) {
    EXPECT_FALSE(text.startsWith("Чтение записей")) << "the stop came before the records were read";
    EXPECT_FALSE(text.startsWith("Чтение delmo3table.d")) << "the new table was never read";
  }
  // The stopped run's log: stopped, no images written into the image folder, the new table
  // unchanged, then the log file.
  EXPECT_EQ(window->mmDone->toPlainText().split('\n'),
            (QStringList{"Конвертация остановлена.",
                         "Записано файлов изображений: 0, в каталог " + QString::fromStdString(dir / "img") + ".",
                         "Файл delmo3table.d не изменён.",
                         QString::fromStdString("Журнал: " + window->Model.LogFile())}));
  EXPECT_FALSE(window->Model.Running());
  // After the stop the run is over, the inputs are enabled again and the progress bar is hidden.
  EXPECT_TRUE(window->bOK->isEnabled());
  EXPECT_FALSE(window->pbProgress->isVisible());
}

}  // namespace
}  // namespace kavri::test
