// The converter's main window fmMain as behaviour, without a toolkit: which
// control is enabled when, where the focus goes, what the folder choices, the
// list buttons, OK, Cancel, Enter and Escape do, what a check's message is
// and what the log says, and when a run may start or stop.
//
// A view (TMainWindowView: the Qt window on Linux, the Win32 window on
// Windows) draws the controls and calls the handlers below on the user's
// clicks and keys; the model is the host of the conversion run and tells the
// view what to show. Everything runs on the window's one thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "ConversionHost.h"
#include "MainWindowView.h"

namespace kavri {

class TConversionTable;
enum class TRunMode;

// A key the window sees before the focused control does.
enum class TWindowKey { wkEnter, wkEscape };

class TMainWindowModel : private TConversionHost {
 public:
  // The view and the two tables the run works on outlive the model.
  TMainWindowModel(TMainWindowView& view, TConversionTable& tableFrom, TConversionTable& tableTo);

  // The inputs that Block enables and disables, in that order: the thirteen
  // of the window's description and "Проверить".
  static constexpr TControl kInputs[] = {
      TControl::ctPathFrom, TControl::ctFrom,   TControl::ctPathImg, TControl::ctImg,     TControl::ctPathTo,
      TControl::ctTo,       TControl::ctListFrom, TControl::ctListForma, TControl::ctListKol, TControl::ctCheck,
      TControl::ctUncheck,  TControl::ctOK,     TControl::ctCancel,  TControl::ctCheckRun};

  // ---- Handlers: the view calls them on the user's actions ----
  void FormShow();
  // bFrom, bImg or bTo clicked: the folder choice.
  void BrowseClicked(TControl button);
  // A list box ticked or unticked by the user.
  void ListToggled(TControl box, bool ticked);
  void CheckAllClicked() { chb_tf(true); }
  void UncheckAllClicked() { chb_tf(false); }
  void CancelClicked() { view_.Close(); }
  // OK clicked, or Enter: the conversion run. Nothing while a run is under
  // way. An error of the run goes to the application's general error box.
  void OkClicked();
  // "Проверить": the check that changes nothing but its log, over the same
  // folders; its summary goes to the log. Nothing while a run is under way.
  void CheckRunClicked();
  // "Открыть папку журнала": the folder of the last log file.
  void OpenLogFolderClicked();
  // The log file of the last run or check; empty when none was kept.
  const std::string& LogFile() const { return logFile_; }
  // A key pressed anywhere in the window; true when the window takes it (the
  // focused control then does not get it). Enter presses the focused button
  // ("Выбрать", "Отмена / Выход", ...) and elsewhere runs OkClicked; Escape
  // closes the window, or during a run asks whether to stop it.
  bool KeyDown(TWindowKey key);
  // The window is about to close (close box, Escape, Cancel): true when it
  // may. During a run it asks to stop it and closes once the run has ended.
  bool CloseRequested();

  // Puts a folder into a path field as the folder dialog does.
  void SetPath(TControl field, const std::string& path);
  const std::string& Path(TControl field) const;
  bool Ticked(TControl box) const;

  // Enables or disables the thirteen inputs. Disabling remembers the control
  // that had the focus, and enabling gives it back, unless the run then
  // moves it.
  void Block(bool enabled) override;
  // Ticks or unticks every list box.
  void chb_tf(bool checked);

  // Whether a run is under way (between OK and its end).
  bool Running() const { return running_; }
  // The folder dialog's title: "Выберите каталог" until a folder choice sets
  // its own.
  const std::string& BrowseTitle() const { return browseTitle_; }
  // The window repaints and takes keys at most this long apart during a run
  // (tests make it zero: at every report of progress).
  std::chrono::milliseconds EventsInterval{40};

 private:
  // TConversionHost
  void ClearLog() override { view_.ClearLog(); }
  void AppendLog(const std::string& line) override { view_.AppendLog(line); }
  void ShowMessage(TMessageKind kind, const std::string& text) override;
  void MoveFocus(TFocusTarget target) override;
  void ResetInputs() override;
  bool AskReplaceFile(const std::string& path) override;
  bool AskPassword(const std::string& prompt, std::string& password) override;
  bool Progress(TProgressStage stage, int64_t done, int64_t total) override;
  void EndProgress() override;
  std::optional<std::string> ChooseTableCopy(const std::string& table, const std::string& installed,
                                             const std::string& copy) override;
  bool AskPartialConversion(const std::string& question) override;
  void LogFileWritten(const std::string& path) override;
  void RunWith(TRunMode mode);

  // Escape or the close box during a run: asks whether to stop it, where the
  // run can still stop. True when the run is to stop.
  bool AskStop();
  // Enter on a focused button other than OK: that button's handler. False
  // when no such button has the focus (or a run is under way).
  bool PressFocusedButton();
  void ShowApplicationError(std::exception_ptr error);
  void SetBusy(bool busy);
  TConversionInputs Inputs() const;
  std::string& PathOf(TControl field);

  // The busy cursor gives way to the normal one while a box is up.
  class TNormalCursor {
   public:
    explicit TNormalCursor(TMainWindowModel& model);
    ~TNormalCursor();
    TNormalCursor(const TNormalCursor&) = delete;
    TNormalCursor& operator=(const TNormalCursor&) = delete;

   private:
    TMainWindowModel& model_;
    bool wasBusy_;
  };

  TMainWindowView& view_;
  TConversionTable& from_;
  TConversionTable& to_;
  std::string pathFrom_, pathImg_, pathTo_;
  bool listFrom_ = false, listForma_ = false, listKol_ = false;
  std::string browseTitle_;
  std::string lastChosen_;
  std::string logFile_;
  bool running_ = false;
  bool stopAsked_ = false;
  bool closeAfterRun_ = false;
  bool busy_ = false;
  std::optional<TProgressStage> stage_;
  std::optional<std::chrono::steady_clock::time_point> lastPump_;
  std::optional<TControl> focusBeforeRun_;
};

}  // namespace kavri
