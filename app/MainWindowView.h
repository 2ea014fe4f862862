// What the converter's main window needs of a window toolkit.
//
// The window's behaviour (TMainWindowModel) is written once, without a
// toolkit; a view draws the controls and passes the user's clicks and keys
// on to the model, and does for the model what only the toolkit can: enable
// and focus controls, show texts, message boxes and dialogs, and let the
// window repaint and take keys while a run is under way. The Qt view is
// TfmMain; a Win32 view implements the same interface. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kavri {

// The window's controls that the model enables, focuses or fills; named as
// the window's description names them.
enum class TControl {
  ctPathFrom, ctFrom,          // the old installation's folder and its "Выбрать"
  ctPathImg, ctImg,            // the image folder
  ctPathTo, ctTo,              // the new installation's folder
  ctListFrom, ctListForma, ctListKol,  // the list check boxes
  ctCheck, ctUncheck,          // "Выбрать все", "Сбросить все"
  ctOK, ctCancel,
  ctCheckRun,                  // "Проверить": the check that changes nothing
  ctLogFolder,                 // "Открыть папку журнала": shown once a log file exists
  ctMemo, ctLog,               // the fixed description and the run's log
};

enum class TBoxIcon { biNone, biInformation, biError };

class TMainWindowView {
 public:
  virtual ~TMainWindowView() = default;

  virtual void SetEnabled(TControl control, bool enabled) = 0;
  virtual void SetFocus(TControl control) = 0;
  // The control of this window that has the focus; nullopt when none does.
  virtual std::optional<TControl> FocusedControl() const = 0;
  // The text of a path field (ctPathFrom, ctPathImg, ctPathTo).
  virtual void SetPathText(TControl field, const std::string& path) = 0;
  // The ticked state of a list box (ctListFrom, ctListForma, ctListKol).
  virtual void SetChecked(TControl box, bool checked) = 0;
  virtual void ClearLog() = 0;
  virtual void AppendLog(const std::string& line) = 0;

  // A modal box with one OK button, owned by the window.
  virtual void ShowMessage(const std::string& caption, const std::string& text, TBoxIcon icon) = 0;
  // A modal Yes/No question; true for Yes.
  virtual bool Ask(const std::string& caption, const std::string& question) = 0;
  // The modal password prompt; true with password set on OK.
  virtual bool AskPassword(const std::string& caption, const std::string& prompt, std::string& password) = 0;
  // The modal folder dialog with title, opening at startFolder (empty: the
  // user's home folder); true with chosen set when a folder was chosen.
  virtual bool BrowseFolder(const std::string& title, const std::string& startFolder, std::string& chosen) = 0;

  // The run's progress: its text and done of total, over the log's bottom edge.
  virtual void ShowProgress(const std::string& text, int64_t done, int64_t total) = 0;
  virtual void HideProgress() = 0;
  // The busy cursor over the window, on or off.
  virtual void SetBusy(bool busy) = 0;
  // Lets the window repaint and take the user's keys and clicks, which come
  // back to the model, during a run.
  virtual void PumpEvents() = 0;
  // A run has started (true) or ended (false): a view may hold the system
  // awake and hold back a shutdown meanwhile.
  virtual void RunStateChanged(bool running) {}
  // The log file of the last run or check (UTF-8 path): the button that
  // opens its folder is shown and enabled, its hint the file's path; an
  // empty path hides it.
  virtual void ShowLogFile(const std::string& path) = 0;
  // Opens the folder in the system's file manager.
  virtual void OpenFolder(const std::string& folder) = 0;
  // A modal Yes/No question whose default answer (Enter) is No; true for Yes.
  virtual bool AskDefaultNo(const std::string& caption, const std::string& question) = 0;
  // Closes the window (ending the program) now, or once the handler that
  // asks it has returned.
  virtual void Close() = 0;
  virtual void CloseSoon() = 0;
};

}  // namespace kavri
