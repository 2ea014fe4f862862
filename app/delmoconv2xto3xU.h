// The converter's main window fmMain: three folder fields filled through a
// folder-browse dialog, the list check boxes, OK and Cancel, a fixed
// description and the run's log. The window is the host of the conversion run.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "BrowseFolderDialog.h"
#include "ConversionHost.h"
#include "ConversionTable.h"
#include "PathEdit.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace kavri {


class TfmMain : public QWidget, public TConversionHost {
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
  QTextEdit* Memo;
  QPlainTextEdit* mmDone;
  TPathEdit* pathImg;
  QPushButton* bImg;
  // The run's progress, over the bottom edge of the log; hidden between runs.
  QProgressBar* pbProgress;

  TBrowseFolderDialog BrowseFolderDialog;
  std::unique_ptr<TConversionTable> TableFrom;
  std::unique_ptr<TConversionTable> TableTo;

  // Enables or disables the thirteen input controls. Disabling remembers the
  // control that had the focus, and enabling gives it back (Qt would leave
  // the focus on the log), unless the run then moves it.
  void Block(bool enabled) override;
  // Ticks or unticks every check box of the window.
  void chb_tf(bool checked);

  void FormShow();
  void bFromClick();
  void bImgClick();
  void bToClick();
  void bCheckClick();
  void bUncheckClick();
  void bCancelClick();
  void bOKClick();

  // TConversionHost
  void ClearLog() override;
  void AppendLog(const std::string& line) override;
  void ShowMessage(TMessageKind kind, const std::string& text) override;
  void MoveFocus(TFocusTarget target) override;
  void ResetInputs() override;
  bool AskReplaceFile(const std::string& path) override;
  bool AskPassword(const std::string& prompt, std::string& password) override;
  // Shows the step on the progress bar with a busy cursor, and lets the window
  // repaint and take Escape between steps; false once the user chose to stop.
  bool Progress(TProgressStage stage, int64_t done, int64_t total) override;
  void EndProgress() override;

  // Whether a run is under way (between OK and its end).
  bool Running() const { return running_; }
  // The window repaints and takes keys at most this many milliseconds apart
  // during a run (tests make it 0: at every report of progress).
  qint64 EventsInterval = 40;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void SetTabOrder();
  void ConnectHandlers();
  void FormKeyDown(int key);
  void ChooseFolder(const char* title, QLineEdit* target, QWidget* focusOnChoice, QWidget* focusOnCancel);
  // Where the folder dialog for target opens: its folder, else the folder
  // chosen last, else the user's home folder.
  QString StartFolder(const QLineEdit* target) const;
  TConversionInputs Inputs() const;
  // Escape or the close box during a run: asks whether to stop it, where the
  // run can still stop. True when the run is to stop.
  bool AskStop();
  void SetBusyCursor(bool busy);

  bool running_ = false;
  bool stopAsked_ = false;
  bool closeAfterRun_ = false;
  bool busyCursor_ = false;
  std::optional<TProgressStage> stage_;
  QElapsedTimer sinceEvents_;
  QPointer<QWidget> focusBeforeRun_;
  QString lastChosen_;
};

}  // namespace kavri
