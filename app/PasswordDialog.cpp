/*
 * Builds the modal password prompt at fixed pixel places and connects it to the engine. The dialog
 * grows downward only as far as a long prompt needs. PasswordDialog shows one dialog over the
 * active window and copies the edit's text back only on OK. InstallQtUiHooks gives the engine two
 * callbacks that convert between UTF-8 std::string and QString: one for this prompt, and one that
 * sends messages through MessageBoxes(), so boxes a test installed see them too.
 */
#include "PasswordDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "MessageBoxes.h"
#include "WindowUiHooks.h"

namespace kavri {

TPasswordDialog::TPasswordDialog(const QString& caption, const QString& prompt, const QString& password,
                                 QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(caption);
  setModal(true);

  Label = new QLabel(prompt, this);
  Label->setWordWrap(true);
  Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label->setTextFormat(Qt::PlainText);
  // Two lines of prompt fit the dialog as it is; a longer prompt (one that
  // names its table) moves the rest down.
  const int labelHeight = std::max(28, Label->heightForWidth(170));
  // extra is how far the wrapped prompt runs below two lines. For example, a label needing 42
  // pixels at width 170 gives extra 14, so the dialog becomes 130 high and the edit and both
  // buttons move 14 down.
  const int extra = labelHeight - 28;
  Label->setGeometry(18, 7, 170, labelHeight);
  setFixedSize(205, 116 + extra);

  Edit = new QLineEdit(password, this);
  Edit->move(18, 45 + extra);
  Edit->resize(170, Edit->sizeHint().height());
  Edit->setMaxLength(255);
  Edit->setEchoMode(QLineEdit::Password);
  Edit->setStyleSheet("lineedit-password-character: 42");  // "*"
  Edit->selectAll();

  // The platform's own texts of the two buttons, in the application's
  // language, as a standard button box gives them.
  const QDialogButtonBox standard(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  OKButton = new QPushButton(standard.button(QDialogButtonBox::Ok)->text(), this);
  OKButton->setGeometry(18, 77 + extra, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  CancelButton = new QPushButton(standard.button(QDialogButtonBox::Cancel)->text(), this);
  CancelButton->setGeometry(113, 77 + extra, 75, 25);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  setTabOrder(Edit, OKButton);
  setTabOrder(OKButton, CancelButton);
  Edit->setFocus();

  // Centred in the primary screen's free area rather than over the owner; with no screen the
  // dialog keeps the toolkit's position.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

bool PasswordDialog(const QString& caption, const QString& prompt, QString& password) {
  TPasswordDialog dialog(caption, prompt, password, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  // Read while the dialog still exists; on Cancel or close the caller's password is left as it
  // was.
  password = dialog.Edit->text();
  return true;
}

void InstallQtUiHooks() {
  InstallWindowUiHooks(
      [](const std::string& caption, const std::string& prompt, std::string& password) {
        QString text = QString::fromStdString(password);
        if (!PasswordDialog(QString::fromStdString(caption), QString::fromStdString(prompt), text)) return false;
        password = text.toStdString();
        return true;
      },
      [](const std::string& caption, const std::string& text, TBoxIcon icon) {
        MessageBoxes().Show(QApplication::activeWindow(), QString::fromStdString(caption),
                            QString::fromStdString(text), icon);
      });
}

}  // namespace kavri
