/*
 * Supplies the Qt message boxes and the file and password dialogs behind TViewerDialogs, lets
 * another set be installed in their place, and routes the engine's password prompt and messages to
 * whichever set is current. Both hooks look the set up through ViewerDialogs on every call, so
 * hooks installed once follow later SetViewerDialogs calls.
 */
#include "ViewerDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "KerbaTableModel.h"
#include "PasswordDialog.h"
#include "ViewerTexts.h"
#include "platform/Cp1251.h"
#include "platform/UiHooks.h"

namespace kerbaview {

namespace {

QString Title() { return QString::fromUtf8(texts::kWindowTitle); }

class TQtDialogs : public TViewerDialogs {
 public:
  void ShowError(QWidget* owner, const QString& text) override {
    QMessageBox::critical(owner, Title(), text);
  }
  void ShowInfo(QWidget* owner, const QString& text) override { QMessageBox::information(owner, Title(), text); }
  bool Ask(QWidget* owner, const QString& text) override {
    // No is the default button, so pressing Enter answers No.
    return QMessageBox::question(owner, Title(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  }
  TSaveAnswer AskSave(QWidget* owner, const QString& text) override {
    switch (QMessageBox::question(owner, Title(), text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                  QMessageBox::Save)) {
      case QMessageBox::Save: return TSaveAnswer::saSave;
      case QMessageBox::Discard: return TSaveAnswer::saDiscard;
      // Closing the box or pressing Escape gives an answer other than Save or Discard, which
      // counts as cancel.
      default: return TSaveAnswer::saCancel;
    }
  }
  QString AskFileName(QWidget* owner) override {
    return QFileDialog::getOpenFileName(owner, QString::fromUtf8(texts::kOpenCaption), QString(),
                                        QString::fromUtf8(texts::kOpenFilter));
  }
  bool AskPassword(QWidget*, QString& password) override {
    return kavri::PasswordDialog(QString::fromUtf8(texts::kPasswordCaption), QString::fromUtf8(texts::kPasswordPrompt),
                                 password);
  }
};

TQtDialogs qtDialogs;
TViewerDialogs* installed = nullptr;
// Counts only prompts that come through the engine hook, not direct AskPassword calls; nothing
// here resets it.
int passwordQuestions = 0;

}  // namespace

TViewerDialogs& ViewerDialogs() { return installed != nullptr ? *installed : qtDialogs; }

void SetViewerDialogs(TViewerDialogs* dialogs) { installed = dialogs; }

int PasswordQuestionCount() { return passwordQuestions; }

void InstallViewerUiHooks() {
  kerba::TUiHooks& hooks = kerba::UiHooks();
  hooks.AskPassword = [](const std::string&, std::string& password) {
    ++passwordQuestions;
    // The engine's password is shown converted from its form; the answer is converted back to 1251
    // only when the user confirms, so a cancel leaves password as it was.
    QString text = FromEngine(password);
    if (!ViewerDialogs().AskPassword(QApplication::activeWindow(), text)) return false;
    password = kerba::Utf8ToCp1251(text.toStdString());
    return true;
  };
  hooks.ShowMessage = [](const std::string& text) {
    ViewerDialogs().ShowInfo(QApplication::activeWindow(), FromEngine(text));
  };
}

}  // namespace kerbaview
