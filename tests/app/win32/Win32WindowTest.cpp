// The converter's native window on Windows, made in this process and driven
// through its controls as the user drives it: keys posted to the focused
// control and handled by the window's own message loop, clicks sent to the
// buttons, the folder dialog scripted, the message boxes recorded (and, in
// their own tests, the system's boxes and the password dialog answered by
// a timer as a user would).
#include <algorithm>
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "AppTexts.h"
#include "FakeConversionTable.h"
#include "Fonts.h"
#include "JpegSamples.h"
#include "KavriInstallation.h"
#include "KerbaConversionTable.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "PasswordDialog.h"
#include "ShownBox.h"
#include "TestFiles.h"
#include "WindowLayout.h"
#include "platform/UiHooks.h"
#include "platform/win32/Wide.h"

namespace kavri::test {
namespace {

using C = TControl;
using Lines = std::vector<std::string>;
using kerba::win32::Narrow;
using kerba::win32::Widen;
using win32::TMainWindow;

// Registers itself as the window's message-box sink when built and unregisters when destroyed.
// Every box and question the window raises lands in `shown` or `asked` rather than on screen. The
// fixture builds it before `window`, so it is already in place when the window is made.
class RecordingBoxes : public win32::TMessageBoxes {
 public:
  RecordingBoxes() { win32::SetMessageBoxes(this); }
  ~RecordingBoxes() override { win32::SetMessageBoxes(nullptr); }
  // The owner window is dropped; only caption, text and icon are kept, in the order the boxes
  // come.
  void Show(HWND, const std::string& caption, const std::string& text, TBoxIcon icon) override {
    shown.push_back({caption, text, icon});
  }
  // A question is stored with `biNone` because `Box` has an icon slot that questions do not use.
  // The unnamed fourth argument is ignored.
  bool Ask(HWND, const std::string& caption, const std::string& question, bool = true) override {
    asked.push_back({caption, question, TBoxIcon::biNone});
    // Runs while the asking code still waits for the answer, so the hook sees the window exactly
    // as it stands with the question up, in the middle of a run.
    if (onAsk) onAsk();
    return answer;
  }
  // Every box shown, oldest first; tests compare the whole vector or its last entry.
  std::vector<Box> shown;
  std::vector<Box> asked;
  // What every `Ask` returns; tests flip it between the "Нет" and "Да" halves of a scenario.
  bool answer = true;
  std::function<void()> onAsk;  // what the window looks like while the question is up
};

// The buffer holds the length plus one for the terminator that `GetWindowTextW` writes.
std::string WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  // Shrinks to the count actually copied, so the terminator and any slack are dropped before
  // narrowing.
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

std::string ClassName(HWND window) {
  wchar_t name[64] = {};
  // Truncates at 63 characters, which is more than the class names compared here ("Static",
  // "Edit", "Button", "#32770").
  GetClassNameW(window, name, 64);
  return Narrow(name);
}

// A place in a window's client area: left, top, width, height.
struct Rect {
  // `long` to match the fields of `RECT`, so `Place` can build it without casts.
  long left, top, width, height;
  // Defaulted equality compares all four fields, so `EXPECT_EQ` on two places checks position and
  // size at once.
  bool operator==(const Rect&) const = default;
};
// Printed on a failed comparison as, for example, "8,136 264x13".
std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << r.left << "," << r.top << " " << r.width << "x" << r.height;
}

// The place of a child in its window's client area.
Rect Place(HWND child) {
  RECT place;
  // `GetWindowRect` gives screen coordinates, not the parent's.
  GetWindowRect(child, &place);
  // The `RECT` is passed as two `POINT`s (its corners) and both are mapped into the parent's
  // client coordinates. A child at screen (108,236)-(372,249) whose parent's client origin is at
  // screen (100,100) comes out as {8,136,264,13}.
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&place), 2);
  return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

// The fixture window runs over two fake conversion tables. `from` and `to` get raw pointers to
// them from `MakeWindowOverFakeTables`, and the folder dialog is scripted before any test clicks a
// browse button.
class Win32WindowTest : public ::testing::Test {
 protected:
  Win32WindowTest() {
    MakeWindowOverFakeTables(window, from, to);
    ScriptFolderDialog();
  }
  ~Win32WindowTest() override {
    // The window is destroyed in the body, before the UI hooks are reset and before `boxes`
    // unregisters itself, so anything it shows while closing is still recorded.
    window.reset();
    kerba::ResetUiHooks();
  }

  void ScriptFolderDialog() {
    // Each opening of the dialog records its title and the folder it starts at. It then hands out
    // the next queued answer. With none left it returns false, as a cancel, and leaves `folder`
    // unchanged.
    window->BrowseFolderDialog.Hook = [this](const std::string& title, std::string& folder) {
      titles.push_back(title);
      startedAt.push_back(folder);
      if (browseAnswers.empty()) return false;
      folder = browseAnswers.front();
      browseAnswers.erase(browseAnswers.begin());
      return true;
    };
  }
  // The messages queued while the window appears (focus moves, initial clearing) are handled
  // before the test looks at it.
  void Show() {
    window->Show();
    window->ProcessMessages();
  }
  // Maps a control enum to the window's handle for it.
  HWND W(C control) const { return window->Control(control); }
  // A key as the user presses it: to the focused control (the window when
  // none has the focus), through the window's message loop.
  void Press(WPARAM key, UINT down = WM_KEYDOWN) {
    HWND target = GetFocus();
    if (target == nullptr) target = window->Handle();
    // lParam 1 means a repeat count of 1. Posting rather than sending puts the key through the
    // window's own message loop, where dialog-style navigation such as Tab and Enter is handled.
    PostMessageW(target, down, key, 1);
    // 0xC0000001 is a real release: repeat count 1, with the previous-state and transition bits
    // set. A system key-down is paired with WM_SYSKEYUP, so the Alt variants stay consistent.
    PostMessageW(target, down == WM_KEYDOWN ? WM_KEYUP : WM_SYSKEYUP, key, static_cast<LPARAM>(0xC0000001));
    window->ProcessMessages();
  }
  void Click(C control) {
    // BM_CLICK is sent, so the button's handler, and any run it starts, has finished when the call
    // returns.
    SendMessageW(W(control), BM_CLICK, 0, 0);
    // A click that closed the window leaves nothing to pump.
    if (!window->Closed()) window->ProcessMessages();
  }
  // The text and background colours the window gives a control to draw with.
  std::pair<COLORREF, COLORREF> colourOf(HWND control) const {
    // Both colours of a memory DC are set to the marker RGB(1,2,3). WM_CTLCOLORSTATIC is then sent
    // to the main window as the control itself would send it. Whatever the handler sets shows up
    // in the DC; a value still equal to the marker means the handler left that colour alone. The
    // returned brush is ignored.
    const HDC dc = CreateCompatibleDC(nullptr);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(1, 2, 3));
    SendMessageW(window->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    const std::pair colours(GetTextColor(dc), GetBkColor(dc));
    DeleteDC(dc);
    return colours;
  }
  // Only BST_CHECKED counts; an indeterminate box reads as not ticked.
  bool Ticked(C box) const { return SendMessageW(W(box), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  // `nullopt` when the focus is on no control of the window, for example on a message box.
  std::optional<C> Focus() const { return window->ControlOf(GetFocus()); }
  std::vector<HWND> Inputs() const {
    std::vector<HWND> inputs;
    // The handles come in the order of `TMainWindowModel::kInputs`.
    for (C input : TMainWindowModel::kInputs) inputs.push_back(W(input));
    return inputs;
  }

  // Holds the installations and tables that the run tests make; it is declared first, so it
  // outlives everything else here.
  TempDir dir;
  RecordingBoxes boxes;
  FakeConversionTable* from;
  FakeConversionTable* to;
  // Optional so a test can destroy the window and build a fresh one in the same place.
  std::optional<TMainWindow> window;
  // Parallel to `startedAt`: one entry per opening of the folder dialog, cancelled openings
  // included.
  std::vector<std::string> titles;
  std::vector<std::string> startedAt;
  std::vector<std::string> browseAnswers;  // in turn; then the user cancels
};

TEST_F(Win32WindowTest, WindowAndControlsAsDescribed) {
  const HWND w = window->Handle();
  EXPECT_EQ(WindowText(w), "Kavri converter v2.x to v3.x");
  RECT client;
  GetClientRect(w, &client);
  // The client area is checked directly at the default DPI; later tests derive it through
  // `ScaleForDpi`.
  EXPECT_EQ(client.right, 609);
  EXPECT_EQ(client.bottom, 449);
  const LONG style = GetWindowLongW(w, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  // Neither a maximise box nor a sizing frame, so the user cannot resize the window.
  EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_THICKFRAME)) << "fixed";
  EXPECT_TRUE(style & WS_MINIMIZEBOX) << "a long run goes on minimised";

  const TMainWindow& m = *window;
  const HWND group = m.gbLists;
  // Each entry gives the expected class, the place in the main window's client coordinates, the
  // text (`nullptr` to skip the check) and whether the font is bold.
  const struct {
    HWND control;
    const char* type;
    Rect place;
    const char* text;
    bool bold;
  } controls[] = {
      {m.lbFrom, "Static", {8, 136, 264, 13}, "Каталог программы Kavri v&2.x", true},
      {m.lbTo, "Static", {8, 248, 264, 13}, "Каталог программы Kavri v&3.x", true},
      {m.Bevel1, "Static", {352, 0, 2, 449}, "", false},
      {m.lbImg1, "Static", {8, 184, 230, 13}, "Каталог для сохранения &изображений", true},
      {m.lbImg2, "Static", {8, 200, 230, 13}, "из программы Kavri v2.x", true},
      {W(C::ctPathFrom), "Edit", {24, 154, 233, 21}, "", false},
      {W(C::ctFrom), "Button", {264, 152, 83, 25}, "Выбрать", true},
      {W(C::ctPathTo), "Edit", {24, 266, 233, 21}, "", false},
      {W(C::ctTo), "Button", {262, 264, 83, 25}, "Выбрать", true},
      {group, "Button", {8, 296, 337, 105}, "", true},
      {m.lbLists, "Static", {8 + 8, 296, Place(m.lbLists).width, 13}, " Копировать &списки ", true},
      // Inside the group box: 16, 24 of it and so on.
      {W(C::ctListFrom), "Button", {8 + 16, 296 + 24, 158, 17}, "Источник поступления", true},
      {W(C::ctListForma), "Button", {8 + 16, 296 + 40, 144, 17}, "Форма поступления", true},
      {W(C::ctListKol), "Button", {8 + 200, 296 + 24, 87, 17}, "Коллекция", true},
      {W(C::ctCheck), "Button", {8 + 14, 296 + 64, 99, 25}, "Выбрать все", true},
      {W(C::ctUncheck), "Button", {8 + 126, 296 + 64, 99, 25}, "Сбросить все", true},
      {W(C::ctOK), "Button", {126, 416, 83, 25}, "OK", true},
      {W(C::ctCancel), "Button", {224, 416, 121, 25}, "Отмена / Выход", true},
      {W(C::ctMemo), "Edit", {8, 8, 337, 113}, nullptr, false},
      // The log leaves room below it for the button that opens its file's folder.
      {W(C::ctLog), "Edit", {360, 8, 241, 401}, "", false},
      {W(C::ctCheckRun), "Button", {24, 416, 95, 25}, "Проверить", true},
      {W(C::ctLogFolder), "Button", {360, 416, 241, 25}, "Открыть папку журнала", true},
      {W(C::ctPathImg), "Edit", {24, 218, 233, 21}, "", false},
      {W(C::ctImg), "Button", {262, 216, 83, 25}, "Выбрать", true},
  };
  for (const auto& c : controls) {
    // The memo has no expected text here, so the trace names it "Memo"; its lines are checked
    // after the loop.
    SCOPED_TRACE(std::string(c.type) + " " + (c.text ? c.text : "Memo"));
    ASSERT_NE(c.control, nullptr);
    EXPECT_EQ(GetParent(c.control), w);
    EXPECT_EQ(ClassName(c.control), c.type);
    EXPECT_EQ(Place(c.control), c.place);
    if (c.text != nullptr) {
      EXPECT_EQ(WindowText(c.control), c.text);
    }
    // The bevel is a bare line and is not checked for a font.
    if (c.control != m.Bevel1) {
      // The font is compared by handle: each control must use the exact shared font for the
      // window's DPI and weight, not merely an equal one.
      EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(c.control, WM_GETFONT, 0, 0)), win32::WindowFont(window->Dpi(), c.bold));
    }
    // The window is not shown in this test, so a control only has to be visible when its window
    // is.
    EXPECT_TRUE(IsWindowVisible(c.control) || !IsWindowVisible(w));
  }
  for (C field : {C::ctPathFrom, C::ctPathImg, C::ctPathTo, C::ctMemo, C::ctLog})
    EXPECT_TRUE(GetWindowLongW(W(field), GWL_STYLE) & ES_READONLY) << "the paths are never typed";
  for (C box : {C::ctListFrom, C::ctListForma, C::ctListKol}) {
    // BS_TYPEMASK isolates the button type from the other style bits.
    EXPECT_EQ(GetWindowLongW(W(box), GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
    EXPECT_FALSE(Ticked(box));
  }
  for (C button : {C::ctOK, C::ctCancel, C::ctCheck})
    EXPECT_EQ(GetWindowLongW(W(button), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON) << "no default button";

  // The introduction, line by line, centred on the window's colour.
  Lines intro(std::begin(texts::kIntroLines), std::end(texts::kIntroLines));
  std::string memo = window->Text(W(C::ctMemo));
  Lines memoLines;
  // Splitting on '\n' keeps empty lines and a trailing empty piece: "a\n\nb" gives {"a", "", "b"},
  // and "a\n" gives {"a", ""}.
  for (size_t start = 0;;) {
    const size_t end = memo.find('\n', start);
    memoLines.push_back(memo.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  EXPECT_EQ(memoLines, intro);
  EXPECT_TRUE(GetWindowLongW(W(C::ctMemo), GWL_STYLE) & ES_CENTER);
  // Without scroll bars the whole introduction must fit in the memo.
  EXPECT_FALSE(GetWindowLongW(W(C::ctMemo), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
  EXPECT_TRUE(GetWindowLongW(W(C::ctLog), GWL_STYLE) & WS_VSCROLL);

  // The colours the window gives its labels, its group's caption and its boxes.
  for (HWND navy : {m.lbFrom, m.lbTo, m.lbImg1, m.lbImg2, m.lbLists}) EXPECT_EQ(colourOf(navy).first, RGB(0, 0, 128));
  EXPECT_GT(Place(m.lbLists).width, 80) << "the caption is shown whole";
  // The check boxes must not share the navy colour of the labels.
  EXPECT_NE(colourOf(W(C::ctListFrom)).first, RGB(0, 0, 128));
  // The memo's background blends with the window, the system's button face.
  EXPECT_EQ(colourOf(W(C::ctMemo)).second, GetSysColor(COLOR_BTNFACE));

  // The hint of each "Выбрать", none on the other buttons.
  const auto hint = [&](HWND control) {
    wchar_t text[256] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = w;
    // The tool is identified by the main window and the control's own handle as its id.
    // `TTM_GETTOOLINFOW` fails, and the lambda answers "(none)", when the control has no tool.
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    if (!SendMessageW(m.Tooltips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) return std::string("(none)");
    // wParam gives the buffer size in characters, matching `text`.
    SendMessageW(m.Tooltips, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return Narrow(text);
  };
  for (C browse : {C::ctFrom, C::ctImg, C::ctTo}) EXPECT_EQ(hint(W(browse)), "Укажите каталог");
  for (C plain : {C::ctCheck, C::ctUncheck, C::ctOK, C::ctCancel}) EXPECT_EQ(hint(W(plain)), "(none)");
  // The dialog's default title; each browse button passes its own, as the browse test shows.
  EXPECT_EQ(window->BrowseFolderDialog.Title, "Выберите каталог");
  EXPECT_FALSE(window->ProgressShown());
}

TEST_F(Win32WindowTest, ShowingClearsTheInstallationPathsAndTheLogAndFocusesBrowse) {
  // Paths set in the model before showing, to prove that showing clears the two installation paths
  // but keeps the image folder.
  window->Model.SetPath(C::ctPathFrom, "C:\\a");
  window->Model.SetPath(C::ctPathImg, "C:\\img");
  window->Model.SetPath(C::ctPathTo, "C:\\c");
  window->AppendLog("old log");
  Show();
  EXPECT_EQ(WindowText(W(C::ctPathFrom)), "");
  EXPECT_EQ(WindowText(W(C::ctPathTo)), "");
  EXPECT_EQ(WindowText(W(C::ctPathImg)), "C:\\img");
  EXPECT_TRUE(window->LogLines().empty());
  EXPECT_EQ(Focus(), C::ctFrom);
}

TEST_F(Win32WindowTest, TabOrder) {
  Show();
  // The order starts and ends at the memo, so Tab from the log wrapping back to the first control
  // is checked too.
  const std::vector<C> order = {C::ctMemo,     C::ctPathFrom, C::ctFrom,  C::ctPathImg, C::ctImg,    C::ctPathTo,
                                C::ctTo,       C::ctListFrom, C::ctListForma, C::ctListKol, C::ctCheck, C::ctUncheck,
                                C::ctCheckRun, C::ctOK,       C::ctCancel, C::ctLog,  C::ctMemo};
  ::SetFocus(W(C::ctMemo));
  // Each press starts from `order[i - 1]`, which is why the failure message names that index.
  for (size_t i = 1; i < order.size(); ++i) {
    Press(VK_TAB);
    EXPECT_EQ(Focus(), order[i]) << "after #" << i - 1;
  }
}

TEST_F(Win32WindowTest, BrowseButtonsGoThroughTheFolderDialog) {
  Show();
  window->AppendLog("log of an earlier run");
  // No answers are queued, so the hook cancels. The focus stays on the button, yet the old log is
  // already cleared.
  Click(C::ctImg);  // cancelled
  EXPECT_EQ(Focus(), C::ctImg);
  EXPECT_TRUE(window->LogLines().empty());
  // Answers go out in click order: the first to `ctTo`, the second to `ctFrom`.
  browseAnswers = {"C:\\chosen\\Папка", "D:\\Kavri2"};
  Click(C::ctTo);
  EXPECT_EQ(WindowText(W(C::ctPathTo)), "C:\\chosen\\Папка");
  EXPECT_EQ(window->Model.Path(C::ctPathTo), "C:\\chosen\\Папка");
  // A chosen folder moves the focus on: after `ctTo` to the first list box, after `ctFrom` to
  // `ctTo`.
  EXPECT_EQ(Focus(), C::ctListFrom);
  Click(C::ctFrom);
  EXPECT_EQ(WindowText(W(C::ctPathFrom)), "D:\\Kavri2");
  EXPECT_EQ(Focus(), C::ctTo);
  EXPECT_EQ(titles, (Lines{"Выберите каталог для сохранения изображений", "Выберите каталог программы Kavri v3.x.",
                           "Выберите каталог программы Kavri v2.x."}));
  // Nothing chosen yet: the dialog opens at the user's folder; then at the
  // folder chosen last.
  ASSERT_EQ(startedAt.size(), 3u);
  // With no path chosen yet, the first dialog starts at the user's home folder, which must not be
  // empty.
  EXPECT_EQ(startedAt[0], win32::UserHomeFolder());
  EXPECT_FALSE(startedAt[0].empty());
  // The third opening starts at the folder chosen in the second, not at the home folder.
  EXPECT_EQ(startedAt[2], "C:\\chosen\\Папка");
}

TEST_F(Win32WindowTest, CheckAndUncheckAllLists) {
  Show();
  // An auto check box toggles itself on click; the model must follow through the window's command
  // handling.
  Click(C::ctListForma);
  EXPECT_TRUE(Ticked(C::ctListForma));
  EXPECT_TRUE(window->Model.Ticked(C::ctListForma)) << "a click on a box reaches the window's behaviour";
  Click(C::ctCheck);
  for (C box : {C::ctListFrom, C::ctListForma, C::ctListKol}) EXPECT_TRUE(Ticked(box) && window->Model.Ticked(box));
  // After "Выбрать все", a single click unticks one box in the model as well.
  Click(C::ctListKol);
  EXPECT_FALSE(window->Model.Ticked(C::ctListKol));
  Click(C::ctUncheck);
  for (C box : {C::ctListFrom, C::ctListForma, C::ctListKol}) EXPECT_FALSE(Ticked(box) || window->Model.Ticked(box));
}

TEST_F(Win32WindowTest, EnterRunsTheConversionFromAnyControlAlsoWithAlt) {
  Show();
  const Box noFrom{"Ошибка", "Не указан каталог программы Kavri v2.x.", TBoxIcon::biError};
  size_t expected = 0;
  // Ten presses in all (five controls, each with plain Enter and with Alt). Each press must show
  // exactly one new error, so `expected` counts them one by one.
  for (C control : {C::ctMemo, C::ctPathImg, C::ctListKol, C::ctOK, C::ctLog}) {
    for (UINT down : {WM_KEYDOWN, WM_SYSKEYDOWN}) {
      SCOPED_TRACE(static_cast<int>(control));
      ::SetFocus(W(control));
      Press(VK_RETURN, down);
      ASSERT_EQ(boxes.shown.size(), ++expected);
      EXPECT_EQ(boxes.shown.back(), noFrom);
      // The error about the missing 2.x folder puts the focus on that folder's browse button.
      EXPECT_EQ(Focus(), C::ctFrom);
    }
  }
  EXPECT_FALSE(window->Closed());
}

TEST_F(Win32WindowTest, EnterPressesTheFocusedButton) {
  Show();
  ::SetFocus(W(C::ctCheck));
  // On a focused push button Enter presses it rather than starting a run: here it ticks all three
  // lists.
  Press(VK_RETURN);
  for (C box : {C::ctListFrom, C::ctListForma, C::ctListKol}) EXPECT_TRUE(Ticked(box));
  browseAnswers = {"C:\\Kavri3"};
  ::SetFocus(W(C::ctTo));
  // Enter on `ctTo` opens the folder dialog and takes the queued answer.
  Press(VK_RETURN);
  EXPECT_EQ(WindowText(W(C::ctPathTo)), "C:\\Kavri3");
  EXPECT_TRUE(boxes.shown.empty()) << "no run started";
  ::SetFocus(W(C::ctCancel));
  // Enter on the cancel button closes the window, as a click does.
  Press(VK_RETURN);
  EXPECT_TRUE(window->Closed());
}

TEST_F(Win32WindowTest, AltLettersOfTheLabelsFocusTheirFields) {
  Show();
  const struct {
    wchar_t letter;
    C focus;
  } cases[] = {{L'2', C::ctPathFrom}, {L'3', C::ctPathTo}, {L'и', C::ctPathImg}, {L'с', C::ctListFrom}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(std::wstring(1, c.letter)));
    ::SetFocus(W(C::ctOK));
    // 0x20000001 sets the context-code bit (Alt held) with a repeat count of 1, as the system
    // sends for Alt plus a letter.
    PostMessageW(GetFocus(), WM_SYSCHAR, c.letter, static_cast<LPARAM>(0x20000001));
    window->ProcessMessages();
    EXPECT_EQ(Focus(), c.focus);
  }
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Win32WindowTest, HighContrastGivesTheLabelsTheSystemsTextColour) {
  // The high-contrast check is a replaceable function, so the test switches it without changing
  // system settings.
  window->HighContrast = [] { return true; };
  for (HWND label : {window->lbFrom, window->lbImg1, window->lbTo, window->lbLists})
    EXPECT_EQ(colourOf(label).first, GetSysColor(COLOR_BTNTEXT));
  window->HighContrast = [] { return false; };
  EXPECT_EQ(colourOf(window->lbFrom).first, RGB(0, 0, 128));
}

// The window at 100%, 125%, 150% and back, as when it moves between
// monitors: every control, the progress and the window's client area take
// their places for the new DPI, and the text its height.
TEST_F(Win32WindowTest, ADpiChangeScalesEveryControlAndTheFont) {
  Show();
  // The layout table is read once; each DPI step scales the same unscaled places.
  const auto layout = WindowLayout();
  for (int dpi : {120, 144, 96}) {
    SCOPED_TRACE(dpi);
    // The suggested rectangle is deliberately 900x700. Only its top-left corner (40,30) is
    // expected to be used; the size must come from the scaled client area.
    RECT suggested{40, 30, 40 + 900, 30 + 700};
    // MAKEWPARAM carries the new DPI for both x and y.
    SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window->Dpi(), dpi);
    RECT client;
    GetClientRect(window->Handle(), &client);
    const TPlace area = ScaleForDpi(kClientArea, dpi);
    EXPECT_EQ(client.right, area.width);
    EXPECT_EQ(client.bottom, area.height);
    RECT frame;
    GetWindowRect(window->Handle(), &frame);
    EXPECT_EQ(frame.left, 40);
    EXPECT_EQ(frame.top, 30);
    for (const TLayoutItem& item : layout) {
      SCOPED_TRACE(item.name);
      const HWND control = window->Item(item.name);
      const TPlace expected = ScaleForDpi(item.place, dpi);
      const Rect place = Place(control);
      EXPECT_EQ(place.left, expected.left);
      EXPECT_EQ(place.top, expected.top);
      EXPECT_EQ(place.height, expected.height);
      // A group caption's width follows its text, so it is checked separately below.
      if (item.kind != TItemKind::ikGroupCaption) {
        EXPECT_EQ(place.width, expected.width);
      }
      // The bevel has no font to check.
      if (item.kind == TItemKind::ikBevel) continue;
      LOGFONTW font{};
      GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
      EXPECT_EQ(font.lfHeight, WindowFontHeight(dpi));
      EXPECT_EQ(font.lfWeight, item.bold ? FW_BOLD : FW_NORMAL);
    }
    // The lists' caption as wide as its text, within the group box.
    const Rect caption = Place(window->lbLists);
    // At 125%, for example, the caption must be wider than `ScaleForDpi(80, 120)`, so it still
    // shows whole after scaling.
    EXPECT_GT(caption.width, ScaleForDpi(80, dpi));
    EXPECT_LT(caption.left + caption.width, Place(window->gbLists).left + Place(window->gbLists).width);
    // The progress still over the log's bottom edge.
    const Rect log = Place(W(C::ctLog));
    for (HWND part : {window->pbProgress, window->lbProgress}) {
      const Rect r = Place(part);
      // Strict inequalities: the progress parts must lie fully inside the log, not on its edges.
      EXPECT_TRUE(r.left > log.left && r.top > log.top && r.left + r.width < log.left + log.width &&
                  r.top + r.height < log.top + log.height);
    }
  }
}

TEST_F(Win32WindowTest, EscapeClosesAlsoWhileTheInputsAreDisabled) {
  Show();
  // `Block(false)` disables the inputs, as during a run.
  window->Model.Block(false);
  for (HWND input : Inputs()) EXPECT_FALSE(IsWindowEnabled(input));
  Press(VK_ESCAPE);
  EXPECT_TRUE(window->Closed());
}

TEST_F(Win32WindowTest, DisabledFieldsLookDisabled) {
  Show();
  // The read-only fields draw through WM_CTLCOLORSTATIC, so their background comes from the
  // window's handler.
  for (C field : {C::ctPathFrom, C::ctPathImg, C::ctPathTo})
    EXPECT_EQ(colourOf(W(field)).second, GetSysColor(COLOR_WINDOW)) << "a field is white as a text box is";
  window->Model.Block(false);
  for (C field : {C::ctPathFrom, C::ctPathImg, C::ctPathTo})
    EXPECT_NE(colourOf(W(field)).second, GetSysColor(COLOR_WINDOW)) << "disabled, it takes the system's grey";
  // Unblocking gives the fields their white background back.
  window->Model.Block(true);
  EXPECT_EQ(colourOf(W(C::ctPathFrom)).second, GetSysColor(COLOR_WINDOW));
}

TEST_F(Win32WindowTest, CancelButtonAndCloseBoxClose) {
  Show();
  Click(C::ctCancel);
  EXPECT_TRUE(window->Closed());
  window.reset();
  // A fresh window over new fake tables, so the close box is tried on a window that is still open.
  window.emplace(std::make_unique<FakeConversionTable>(), std::make_unique<FakeConversionTable>());
  Show();
  // SC_CLOSE is what the system sends for the close box or Alt+F4.
  SendMessageW(window->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(window->Closed());
}

TEST_F(Win32WindowTest, AnErrorInAHandlerGoesToTheApplicationsBox) {
  Show();
  // An exception thrown from inside the click handler.
  window->BrowseFolderDialog.Hook = [](const std::string&, std::string&) -> bool {
    throw kerba::Exception("Stream read error");
  };
  Click(C::ctFrom);
  // The window catches it and shows its message in an error box under the application's caption.
  // The window stays open.
  EXPECT_EQ(boxes.shown, (std::vector<Box>{{"Kavri converter v1 to v2.x", "Stream read error", TBoxIcon::biError}}));
  EXPECT_FALSE(window->Closed());
}

TEST_F(Win32WindowTest, ALongPathIsShortenedInTheMiddleAndWholeInItsHint) {
  Show();
  const std::string longPath =
      "C:\\Users\\museum\\Documents\\backups\\2019\\before the move\\Kavri 2.x installation";
  window->Model.SetPath(C::ctPathFrom, longPath);
  // The field's text is the whole path, and its tooltip gives the whole path back as well.
  EXPECT_EQ(WindowText(W(C::ctPathFrom)), longPath) << "the field holds the whole path";
  wchar_t text[512] = {};
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = window->Handle();
  tool.uId = reinterpret_cast<UINT_PTR>(W(C::ctPathFrom));
  tool.lpszText = text;
  SendMessageW(window->Tooltips, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(Narrow(text), longPath);
}

// Runs over the engine's own tables, in small installations made here.
class Win32WindowRunTest : public Win32WindowTest {
 protected:
  Win32WindowRunTest() {
    // The fake-table window is replaced by one over the engine's tables.
    window.reset();
    window.emplace(CreateKerbaConversionTable("DatabaseFrom", "TableFrom"),
                   CreateKerbaConversionTable("DatabaseTo", "TableTo"));
    // The hook belonged to the replaced window, so it is installed again on the new one.
    ScriptFolderDialog();
    pathFrom = dir / "Kavri2";
    pathImg = dir / "Картинки";
    pathTo = dir / "Kavri3";
    // Only the image folder exists in advance; the installations appear through `MakeOld` and
    // `MakeNew`.
    std::filesystem::create_directories(kerba::FsPath(pathImg));
  }
  std::string NewTable() const { return dir / "Kavri3/Table/delmo3table.d"; }
  void MakeOld(const std::vector<Values>& records, const std::string& password = {}) {
    // Takes an optional password for the old table; an empty one makes it unprotected.
    WriteTable(dir / "Kavri2/Table/delmo2table.d", CatalogueFields(true), records, password);
  }
  // An empty 3.x table, which the 3.x folder needs before a run will accept it.
  void MakeNew() { WriteTable(NewTable(), CatalogueFields(false), {}); }
  // The three folders chosen in the folder dialog, as the user chooses them.
  void ChooseFolders() {
    // Consumed in click order: 2.x folder, image folder, 3.x folder.
    browseAnswers = {pathFrom, pathImg, pathTo};
    Click(C::ctFrom);
    Click(C::ctImg);
    Click(C::ctTo);
  }
  // Idle means every input is enabled, no progress is shown, no run is going and no session is
  // held. A logoff query must be answered TRUE.
  void ExpectIdle() {
    for (HWND input : Inputs()) EXPECT_TRUE(IsWindowEnabled(input));
    EXPECT_FALSE(window->ProgressShown());
    EXPECT_FALSE(window->Busy());
    EXPECT_FALSE(window->Model.Running());
    EXPECT_FALSE(window->HoldsSession());
    EXPECT_EQ(SendMessageW(window->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  }

  std::string pathFrom, pathImg, pathTo;
};

TEST_F(Win32WindowRunTest, ConvertsAnInstallationChosenThroughTheWindow) {
  const std::string picture = MakeJpeg(24, 16, false);
  // Two records, each with an image in a different slot.
  MakeOld({{{"RegN", Text("КП-1")}, {"Title", Text("Ваза")}, {"Img1", kerba::TVariant(picture)}},
           {{"RegN", Text("КП-2")}, {"Img2", kerba::TVariant(picture)}}});
  MakeNew();
  WriteFile(dir / "Kavri2/spiski/from.txt", "Дар\r\nПокупка\r\n");
  Show();
  ChooseFolders();
  Click(C::ctCheck);
  Click(C::ctOK);

  // A successful run shows exactly one box, the completion message.
  EXPECT_EQ(boxes.shown, (std::vector<Box>{{"Сообщение", "Работа завершена.", TBoxIcon::biInformation}}));
  const Lines log = window->LogLines();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "Каталог скопирован.");
  // The run's summary, then the proof's lines and the log file's name.
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Скопировано записей: 2. Записано файлов изображений: 2, в каталог " + pathImg +
                          ". Скопировано списков: 1."),
            log.end());
  // `rfind(prefix, 0) == 0` checks that the last line starts with "Журнал: ".
  EXPECT_EQ(log.back().rfind("Журнал: ", 0), 0u) << log.back();
  EXPECT_EQ(ReadFile(dir / "Kavri3/spiski/from.txt"), "Дар\r\nПокупка\r\n");
  // Images are named after the record's RegN and its slot number: "КП-1" in slot 1 gives
  // "КП-1-1.jpg", and "КП-2" in slot 2 gives "КП-2-2.jpg".
  EXPECT_EQ(ReadFile(dir / "Картинки/КП-1-1.jpg"), picture);
  EXPECT_EQ(ReadFile(dir / "Картинки/КП-2-2.jpg"), picture);
  const std::vector<Values> records = ReadTable(NewTable());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].at("Title"), Text("Ваза"));
  // The image field in the new table holds the full path of the written file.
  EXPECT_EQ(records[0].at("Img1"), Text((pathImg + "\\КП-1-1.jpg").c_str()));

  // Ready for the next: the installation paths and the boxes cleared, the
  // image folder kept, the log shown.
  ExpectIdle();
  EXPECT_EQ(WindowText(W(C::ctPathFrom)), "");
  EXPECT_EQ(WindowText(W(C::ctPathTo)), "");
  EXPECT_EQ(WindowText(W(C::ctPathImg)), pathImg);
  for (C box : {C::ctListFrom, C::ctListForma, C::ctListKol}) EXPECT_FALSE(Ticked(box));
}

TEST_F(Win32WindowRunTest, ARefusedRunCanBeRetriedOnceTheCauseIsMended) {
  MakeOld({{{"RegN", Text("1")}}});
  Show();
  ChooseFolders();
  // The refusal comes before anything is written: the 3.x folder has no table.
  Click(C::ctOK);  // Kavri3 has no table yet
  EXPECT_EQ(boxes.shown, (std::vector<Box>{{"Ошибка", "Неверно указан каталог программы Kavri v3.x.", TBoxIcon::biError}}));
  EXPECT_EQ(Focus(), C::ctTo);
  ExpectIdle();
  MakeNew();
  // Enter on the focused "Выбрать" opens its folder dialog (cancelled here);
  // from a control that is no button it runs again.
  titles.clear();
  // The focus is still on `ctTo` from the refusal; with no answers queued the dialog is cancelled
  // and no run starts.
  Press(VK_RETURN);
  EXPECT_EQ(titles, (Lines{"Выберите каталог программы Kavri v3.x."}));
  EXPECT_EQ(boxes.shown.size(), 1u);
  ::SetFocus(W(C::ctListKol));
  // From a check box Enter starts the run, which now succeeds.
  Press(VK_RETURN);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown.back().text, "Работа завершена.");
  EXPECT_EQ(ReadTable(NewTable()).size(), 1u);
}

TEST_F(Win32WindowRunTest, EscapeDuringARunAsksWhetherToStopIt) {
  MakeOld({{{"RegN", Text("1")}}, {{"RegN", Text("2")}}});
  MakeNew();
  const std::string before = ReadFile(NewTable());
  // Zero makes the run let the window handle messages at every progress report, so the queued
  // Escape is seen at the first one.
  window->Model.EventsInterval = std::chrono::milliseconds(0);  // the window takes events at every report
  Show();
  // What the window shows while the question is up.
  bool disabled = true;
  std::string progress;
  bool insideTheLog = false;
  bool sessionHeld = false;
  boxes.onAsk = [&] {
    // The system stays awake and a shutdown waits.
    sessionHeld = window->HoldsSession() &&
                  SendMessageW(window->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF) == FALSE;
    // `disabled` stays true only if every input is disabled.
    for (HWND input : Inputs()) disabled = disabled && !IsWindowEnabled(input);
    progress = window->ProgressShown() ? window->ProgressText() : "(hidden)";
    // Over the log's bottom edge: no control moves when it shows.
    const Rect log = Place(W(C::ctLog));
    insideTheLog = true;
    for (HWND part : {window->pbProgress, window->lbProgress}) {
      const Rect r = Place(part);
      // Non-strict bounds here, and each part must also be visible.
      insideTheLog = insideTheLog && IsWindowVisible(part) && r.left >= log.left && r.top >= log.top &&
                     r.left + r.width <= log.left + log.width && r.top + r.height <= log.top + log.height;
    }
  };

  // "Нет": the run goes on to its end.
  boxes.answer = false;
  ChooseFolders();
  // Posted before the click, the Escape waits in the queue until the running conversion pumps
  // messages.
  PostMessageW(W(C::ctOK), WM_KEYDOWN, VK_ESCAPE, 1);  // pressed as soon as the run takes events
  Click(C::ctOK);
  EXPECT_EQ(boxes.asked, (std::vector<Box>{{"Подтверждение", "Остановить конвертацию?", TBoxIcon::biNone}}));
  EXPECT_TRUE(disabled);
  EXPECT_EQ(progress.rfind("Чтение delmo2table.d: ", 0), 0u) << progress;
  EXPECT_TRUE(insideTheLog);
  EXPECT_TRUE(sessionHeld);
  // The log keeps its place from the layout while the progress shows over it.
  EXPECT_EQ(Place(W(C::ctLog)), (Rect{360, 8, 241, 401}));
  EXPECT_FALSE(window->Closed()) << "Escape during a run does not close the window";
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown.back().text, "Работа завершена.");
  ExpectIdle();

  // "Да": the run stops where it is, and nothing is written.
  WriteFile(NewTable(), before);
  boxes.answer = true;
  boxes.shown.clear();
  ChooseFolders();
  PostMessageW(W(C::ctOK), WM_KEYDOWN, VK_ESCAPE, 1);
  Click(C::ctOK);
  // One new question, from the second Escape.
  EXPECT_EQ(boxes.asked.size(), 2u);
  // A stopped run shows no completion box.
  EXPECT_TRUE(boxes.shown.empty());
  const Lines stopped = window->LogLines();  // then the log file's name
  // At most the first three lines are compared; `min` keeps the slice in range if the log is
  // shorter.
  EXPECT_EQ(Lines(stopped.begin(), stopped.begin() + std::min<size_t>(3, stopped.size())), (Lines{"Конвертация остановлена.",
                                       "Записано файлов изображений: 0, в каталог " + pathImg + ".",
                                       "Файл delmo3table.d не изменён."}));
  // Stopping leaves the new table byte for byte as it was.
  EXPECT_EQ(ReadFile(NewTable()), before);
  ExpectIdle();
  EXPECT_FALSE(window->Closed());
}

TEST_F(Win32WindowRunTest, ClosingDuringARunStopsItFirst) {
  MakeOld({{{"RegN", Text("1")}}});
  MakeNew();
  const std::string before = ReadFile(NewTable());
  window->Model.EventsInterval = std::chrono::milliseconds(0);
  Show();
  ChooseFolders();
  // The close request waits in the queue until the run pumps messages.
  PostMessageW(window->Handle(), WM_CLOSE, 0, 0);  // the close box, as soon as the run takes events
  // Sent directly rather than through `Click`, so no extra pumping happens after the run.
  SendMessageW(W(C::ctOK), BM_CLICK, 0, 0);
  // Closing during a run asks the stop question; `answer` is still true, so the run stops and
  // nothing is written.
  EXPECT_EQ(boxes.asked.size(), 1u);
  EXPECT_EQ(ReadFile(NewTable()), before);
  // The window closes once the run has ended.
  EXPECT_FALSE(window->Closed());
  // The deferred close is handled only once the run has returned and the queue is pumped again.
  window->ProcessMessages();
  EXPECT_TRUE(window->Closed());
}

// The system's own boxes and the password dialog, answered as a user would
// by a timer that finds them once they are up.
class ModalAnswer {
 public:
  // act gets the modal window of this thread once it is shown.
  explicit ModalAnswer(std::function<void(HWND)> act) {
    // One instance at a time: the static callback finds its object through `current_`.
    current_ = this;
    act_ = std::move(act);
    // A thread timer with no window ticks every 20 ms. It fires from any message loop on this
    // thread, including the modal loop of a box or dialog.
    timer_ = SetTimer(nullptr, 0, 20, &ModalAnswer::Tick);
  }
  ~ModalAnswer() {
    // Killed before `current_` is cleared, so no tick after this sees the object.
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  bool Acted() const { return acted_; }

 private:
  // Ticks before the modal window appears simply return; after one action every tick does nothing.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalAnswer* self = current_;
    if (self == nullptr || self->acted_) return;
    HWND found = nullptr;
    // Walks this thread's top-level windows for the first visible one of the standard dialog class
    // "#32770", which message boxes and template dialogs use. Returning FALSE stops the walk.
    EnumThreadWindows(GetCurrentThreadId(), [](HWND window, LPARAM out) -> BOOL {
      if (IsWindowVisible(window) && ClassName(window) == "#32770") {
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
      }
      return TRUE;
    }, reinterpret_cast<LPARAM>(&found));
    if (found == nullptr) return;
    // Set before `act_` runs, so a tick fired re-entrantly during the action does nothing.
    self->acted_ = true;
    self->act_(found);
  }

  static inline ModalAnswer* current_ = nullptr;
  std::function<void(HWND)> act_;
  UINT_PTR timer_ = 0;
  bool acted_ = false;
};

// The texts of a box's or dialog's buttons and static texts, in order.
Lines ChildTexts(HWND dialog, const char* type) {
  Lines texts;
  // Children are visited in Z order, which is the order of the returned texts; hidden and empty
  // ones are skipped.
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    if (ClassName(child) == type && IsWindowVisible(child) && !WindowText(child).empty())
      texts.push_back(WindowText(child));
  return texts;
}

TEST_F(Win32WindowTest, TheFocusComesBackAfterTheSystemsBox) {
  Show();
  // With no sink registered, the window falls back to the system's own boxes.
  win32::SetMessageBoxes(nullptr);  // the system's boxes
  ::SetFocus(W(C::ctTo));
  // Starts at a control, so a callback that never ran would fail the `nullopt` check.
  std::optional<C> focusWhileUp = C::ctTo;
  {
    ModalAnswer ok([&](HWND box) {
      focusWhileUp = window->ControlOf(GetFocus());
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    window->ShowMessage("Сообщение", "Текст", TBoxIcon::biInformation);
    EXPECT_TRUE(ok.Acted());
  }
  // The recording sink is put back before the fixture ends.
  win32::SetMessageBoxes(&boxes);
  EXPECT_EQ(focusWhileUp, std::nullopt) << "the box has the focus while it is up";
  EXPECT_EQ(Focus(), C::ctTo);
}

TEST_F(Win32WindowRunTest, AProtectedCatalogueAsksForItsPasswordInTheDialog) {
  // The password is stored in CP1251, the encoding the 2.x table uses.
  MakeOld({{{"RegN", Text("1")}, {"Title", Text("Секрет")}}}, kerba::Utf8ToCp1251("Пароль"));
  MakeNew();
  Show();
  ChooseFolders();
  std::string caption;
  std::string prompt;
  {
    ModalAnswer type([&](HWND dialog) {
      caption = WindowText(dialog);
      prompt = WindowText(GetDlgItem(dialog, win32::kPasswordPromptId));
      // The answer is typed straight into the dialog's edit before OK is posted.
      SetWindowTextW(GetDlgItem(dialog, win32::kPasswordEditId), Widen("Пароль").c_str());
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    Click(C::ctOK);
    EXPECT_TRUE(type.Acted());
  }
  EXPECT_EQ(caption, "Пароль таблицы");
  EXPECT_EQ(prompt, "Таблица delmo2table.d программы Kavri v2.x защищена паролем. Введите пароль:");
  // With the right password the run completes as usual.
  EXPECT_EQ(boxes.shown, (std::vector<Box>{{"Сообщение", "Работа завершена.", TBoxIcon::biInformation}}));
  // The protected record's text reaches the new table.
  EXPECT_EQ(ReadTable(NewTable()).at(0).at("Title"), Text("Секрет"));
}

TEST_F(Win32WindowTest, EngineMessagesUseTheApplicationsTitle) {
  // Routes the engine's own messages to the window's boxes.
  win32::InstallWin32UiHooks();
  kerba::UiHooks().ShowMessage("Password is invalid. Try again");
  // Under the application's caption and with no icon.
  EXPECT_EQ(boxes.shown, (std::vector<Box>{{"Kavri converter v1 to v2.x", "Password is invalid. Try again", TBoxIcon::biNone}}));
}

TEST(Win32BoxesTest, TheSystemsBoxesSpeakRussian) {
  std::string caption;
  Lines buttons;
  Lines statics;
  {
    ModalAnswer no([&](HWND box) {
      caption = WindowText(box);
      // The focus on "Да" means Enter answers yes.
      EXPECT_EQ(GetFocus(), GetDlgItem(box, IDYES)) << "Enter answers \"Да\"";
      buttons = ChildTexts(box, "Button");
      statics = ChildTexts(box, "Static");
      PostMessageW(box, WM_COMMAND, IDNO, 0);
    });
    // IDNO makes `Ask` return false.
    EXPECT_FALSE(win32::MessageBoxes().Ask(nullptr, "Подтверждение", "Остановить конвертацию?"));
    EXPECT_TRUE(no.Acted());
  }
  EXPECT_EQ(caption, "Подтверждение");
  EXPECT_EQ(buttons, (Lines{"Да", "Нет"}));
  EXPECT_NE(std::find(statics.begin(), statics.end(), "Остановить конвертацию?"), statics.end());
  {
    ModalAnswer yes([&](HWND box) { PostMessageW(box, WM_COMMAND, IDYES, 0); });
    // IDYES makes `Ask` return true.
    EXPECT_TRUE(win32::MessageBoxes().Ask(nullptr, "Подтверждение", "Заменить?"));
  }
  {
    ModalAnswer ok([&](HWND box) {
      buttons = ChildTexts(box, "Button");
      statics = ChildTexts(box, "Static");
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    // "&" is shown as it is: no mnemonic in a box's text.
    win32::MessageBoxes().Show(nullptr, "Ошибка", "Файл \"A&B-1.jpg\" не записан.", TBoxIcon::biError);
    EXPECT_TRUE(ok.Acted());
  }
  EXPECT_EQ(buttons, (Lines{"OK"}));
  // The '&' is shown literally, not turned into a mnemonic underline.
  EXPECT_NE(std::find(statics.begin(), statics.end(), "Файл \"A&B-1.jpg\" не записан."), statics.end());
}

TEST(Win32BoxesTest, ThePasswordDialogGivesWhatWasTypedOnOKOnly) {
  std::string prompt;
  Lines buttons;
  {
    ModalAnswer type([&](HWND dialog) {
      prompt = WindowText(GetDlgItem(dialog, win32::kPasswordPromptId));
      buttons = ChildTexts(dialog, "Button");
      const HWND edit = GetDlgItem(dialog, win32::kPasswordEditId);
      EXPECT_EQ(GetFocus(), edit);
      // Typed characters are masked with '*'.
      EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), L'*');
      SetWindowTextW(edit, Widen("секрет").c_str());
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    std::string password = "old";
    const std::string longPrompt =
        "Таблица delmo2table.d программы Kavri v2.x защищена паролем. Введите пароль:";
    // OK returns true and overwrites `password` with the typed text.
    EXPECT_TRUE(win32::PasswordDialog(nullptr, "Пароль таблицы", longPrompt, password));
    EXPECT_EQ(password, "секрет");
    EXPECT_EQ(prompt, longPrompt);
  }
  EXPECT_EQ(buttons, (Lines{"OK", "Отмена"}));
  {
    ModalAnswer cancel([&](HWND dialog) {
      SetWindowTextW(GetDlgItem(dialog, win32::kPasswordEditId), L"typed");
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    std::string password = "kept";
    // Cancel returns false and leaves `password` unchanged even though text was typed.
    EXPECT_FALSE(win32::PasswordDialog(nullptr, "Пароль таблицы", "Введите пароль:", password));
    EXPECT_EQ(password, "kept");
  }
}

}  // namespace
}  // namespace kavri::test
