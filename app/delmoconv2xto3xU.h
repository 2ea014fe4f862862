// The converter's main window fmMain: three folder fields filled through a
// folder-browse dialog, the list check boxes, OK and Cancel, a fixed
// description and the run's log. The window is the host of the conversion run.
#pragma once

#include <QWidget>
#include <memory>

#include "BrowseFolderDialog.h"
#include "ConversionHost.h"
#include "ConversionTable.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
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
  QLineEdit* pathFrom;
  QPushButton* bFrom;
  QLineEdit* pathTo;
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
  QLineEdit* pathImg;
  QPushButton* bImg;

  TBrowseFolderDialog BrowseFolderDialog;
  std::unique_ptr<TConversionTable> TableFrom;
  std::unique_ptr<TConversionTable> TableTo;

  // Enables or disables the thirteen input controls.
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
  bool AskPassword(const std::string& tableName, std::string& password) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  void SetTabOrder();
  void ConnectHandlers();
  void FormKeyDown(int key);
  void ChooseFolder(const char* title, QLineEdit* target, QWidget* focusOnChoice, QWidget* focusOnCancel);
  TConversionInputs Inputs() const;
};

}  // namespace kavri
