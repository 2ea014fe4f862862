// The converter's main window fmMain on the Win32 API: the controls of the
// window's table (WindowLayout) with its texts, tab order and looks, placed
// and lettered for the DPI of the monitor the window is on (and placed anew
// when it moves to another), drawn for the window's behaviour
// (TMainWindowModel), to which every click and key goes. During a run the
// window keeps the system awake, holds back a shutdown and shows the run's
// progress on its taskbar button. The window is made hidden; Show shows it.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConversionTable.h"
#include "FolderDialog.h"
#include "MainWindowModel.h"
#include "MainWindowView.h"
#include "RunSession.h"
#include "WindowLayout.h"

namespace kavri::win32 {

class TMainWindow : public TMainWindowView {
 public:
  // The two tables the run works on; the window owns them.
  TMainWindow(std::unique_ptr<TConversionTable> tableFrom, std::unique_ptr<TConversionTable> tableTo);
  ~TMainWindow() override;
  TMainWindow(const TMainWindow&) = delete;
  TMainWindow& operator=(const TMainWindow&) = delete;

  // Shows the window in the middle of the desktop; the window's behaviour
  // then clears it and puts the focus on bFrom.
  void Show();
  // Handles the thread's messages until the window is closed.
  void RunMessageLoop();
  // Handles the messages waiting now, as the message loop does, and returns.
  void ProcessMessages();
  // Whether the window has been closed (it is gone then).
  bool Closed() const { return handle_ == nullptr; }

  HWND Handle() const { return handle_; }
  // The window of a control.
  HWND Control(TControl control) const;
  // The control whose window this is; nullopt for the labels and others.
  std::optional<TControl> ControlOf(HWND window) const;
  // Texts of an edit or the log, "\r\n" read as "\n".
  std::string Text(HWND window) const;
  // The log's lines.
  std::vector<std::string> LogLines() const;
  // The run's progress as shown: its text, and whether it is shown.
  const std::string& ProgressText() const { return progressText_; }
  bool ProgressShown() const;
  bool Busy() const { return busy_; }
  // The DPI the window is drawn at (96 at 100%).
  int Dpi() const { return dpi_; }
  // The window of a control of the window's table, by its name ("lbFrom").
  HWND Item(const char* name) const;
  // Whether a run holds the session (awake, shutdown held back).
  bool HoldsSession() const { return session_.has_value(); }
  // Whether the system's high-contrast colours are on; the labels then take
  // the system's text colour rather than navy. Replaceable for tests.
  std::function<bool()> HighContrast;

  // Controls that the model does not name.
  HWND lbFrom = nullptr, lbTo = nullptr, lbImg1 = nullptr, lbImg2 = nullptr, Bevel1 = nullptr;
  // The group box of the lists and its caption.
  HWND gbLists = nullptr, lbLists = nullptr;
  // The run's progress over the bottom edge of the log, its text above the
  // bar; hidden between runs.
  HWND pbProgress = nullptr, lbProgress = nullptr;
  HWND Tooltips = nullptr;

  TFolderDialog BrowseFolderDialog;
  std::unique_ptr<TConversionTable> TableFrom;
  std::unique_ptr<TConversionTable> TableTo;
  // The window's behaviour; declared after the tables it uses.
  TMainWindowModel Model;

  // TMainWindowView
  void SetEnabled(TControl control, bool enabled) override;
  void SetFocus(TControl control) override;
  std::optional<TControl> FocusedControl() const override;
  void SetPathText(TControl field, const std::string& path) override;
  void SetChecked(TControl box, bool checked) override;
  void ClearLog() override;
  void AppendLog(const std::string& line) override;
  void ShowMessage(const std::string& caption, const std::string& text, TBoxIcon icon) override;
  bool Ask(const std::string& caption, const std::string& question) override;
  bool AskPassword(const std::string& caption, const std::string& prompt, std::string& password) override;
  bool BrowseFolder(const std::string& title, const std::string& startFolder, std::string& chosen) override;
  void ShowProgress(const std::string& text, int64_t done, int64_t total) override;
  void HideProgress() override;
  void SetBusy(bool busy) override;
  void PumpEvents() override { ProcessMessages(); }
  void RunStateChanged(bool running) override;
  void Close() override;
  void CloseSoon() override;
  void ShowLogFile(const std::string& path) override;
  void OpenFolder(const std::string& folder) override;
  bool AskDefaultNo(const std::string& caption, const std::string& question) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  HWND CreateItem(const TLayoutItem& item);
  HWND CreateChild(const wchar_t* type, const char* text, DWORD style, DWORD exStyle);
  // Places every control, the window's size and its fonts for dpi_.
  void LayOut();
  void PlaceChild(HWND child, const TPlace& place, bool bold);
  // The place of the lists' caption: as wide as its text in the window's font.
  TPlace CaptionPlace(HWND caption, const TPlace& place) const;
  void DpiChanged(int dpi, const RECT& suggested);
  void AddTooltip(HWND control, const std::string& text);
  void Command(HWND control, int notification);
  LRESULT ControlColours(HDC dc, HWND control);
  // The key preview: Enter and Escape pressed in the window go to its
  // behaviour before the focused control; true when it took the key.
  bool PreviewKey(const MSG& message);
  void Dispatch(MSG& message);

  HWND handle_ = nullptr;
  int dpi_ = kDesignDpi;
  std::vector<HWND> items_;  // the windows of WindowLayout(), in its order
  std::optional<TRunSession> session_;
  HWND controls_[static_cast<int>(TControl::ctLog) + 1] = {};
  HWND focus_ = nullptr;  // the focused control while the window is inactive
  std::string progressText_;
  bool busy_ = false;
  HBRUSH windowBrush_ = nullptr;
};

}  // namespace kavri::win32
