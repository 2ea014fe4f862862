// The converter's main window fmMain in Qt: the controls with the geometry,
// texts, tab order and looks of the window's description, drawn for the
// window's behaviour (TMainWindowModel), to which every click and key goes.
#pragma once

#include <QWidget>
#include <memory>

#include "BrowseFolderDialog.h"
#include "ConversionTable.h"
#include "MainWindowModel.h"
#include "MainWindowView.h"
#include "PathEdit.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace kavri {

class TfmMain : public QWidget, public TMainWindowView {
  Q_OBJECT

 public:
  // The two tables the run works on; the window owns them.
  TfmMain(std::unique_ptr<TConversionTable> tableFrom, std::unique_ptr<TConversionTable> tableTo,
          QWidget* parent = nullptr);
  ~TfmMain() override;

  // Controls, in the order of their creation.
  QLabel* lbFrom;
  QLabel* lbTo;
  QFrame* Bevel1;
  QLabel* lbImg1;
  QLabel* lbImg2;
  TPathEdit* pathFrom;
  QPushButton* bFrom;
  TPathEdit* pathTo;
  QPushButton* bTo;
  QGroupBox* gbLists;
  QCheckBox* chbFrom;
  QCheckBox* chbForma;
  QCheckBox* chbKol;
  QPushButton* bCheck;
  QPushButton* bUncheck;
  QPushButton* bOK;
  QPushButton* bCancel;
  // "Проверить", left of OK; "Открыть папку журнала", below the log, shown
  // once a run or check has kept its log.
  QPushButton* bCheckRun;
  QPushButton* bLogFolder;
  QTextEdit* Memo;
  QPlainTextEdit* mmDone;
  TPathEdit* pathImg;
  QPushButton* bImg;
  // The run's progress, over the bottom edge of the log; hidden between runs.
  QProgressBar* pbProgress;

  TBrowseFolderDialog BrowseFolderDialog;
  std::unique_ptr<TConversionTable> TableFrom;
  std::unique_ptr<TConversionTable> TableTo;
  // The window's behaviour; declared after the tables it uses.
  TMainWindowModel Model;

  // The widget of a control.
  QWidget* Widget(TControl control) const;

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
  void PumpEvents() override;
  void Close() override { close(); }
  void CloseSoon() override;
  void ShowLogFile(const std::string& path) override;
  void OpenFolder(const std::string& folder) override;
  bool AskDefaultNo(const std::string& caption, const std::string& question) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void SetTabOrder();
  void ConnectHandlers();

  bool busyCursor_ = false;
};

}  // namespace kavri
