#include "PasswordDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "AppTexts.h"
#include "MessageBoxes.h"
#include "platform/Cp1251.h"
#include "platform/UiHooks.h"

namespace kavri {

TPasswordDialog::TPasswordDialog(const QString& caption, const QString& prompt, const QString& password,
                                 QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(caption);
  setFixedSize(205, 116);
  setModal(true);

  Label = new QLabel(prompt, this);
  Label->setGeometry(18, 7, 170, 28);
  Label->setWordWrap(true);
  Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Edit = new QLineEdit(password, this);
  Edit->move(18, 45);
  Edit->resize(170, Edit->sizeHint().height());
  Edit->setMaxLength(255);
  Edit->setEchoMode(QLineEdit::Password);
  Edit->setStyleSheet("lineedit-password-character: 42");  // "*"
  Edit->selectAll();

  OKButton = new QPushButton(tr("OK"), this);
  OKButton->setGeometry(18, 77, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  CancelButton = new QPushButton(tr("Cancel"), this);
  CancelButton->setGeometry(113, 77, 75, 25);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  setTabOrder(Edit, OKButton);
  setTabOrder(OKButton, CancelButton);
  Edit->setFocus();

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

bool PasswordDialog(const QString& caption, const QString& prompt, QString& password) {
  TPasswordDialog dialog(caption, prompt, password, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  password = dialog.Edit->text();
  return true;
}

void InstallQtUiHooks() {
  kerba::TUiHooks& hooks = kerba::UiHooks();
  hooks.AskPassword = [](const std::string&, std::string& password) {
    QString text = QString::fromStdString(kerba::Cp1251ToUtf8(password));
    if (!PasswordDialog(texts::kPasswordCaption, texts::kPasswordPrompt, text)) return false;
    password = kerba::Utf8ToCp1251(text.toStdString());
    return true;
  };
  hooks.ShowMessage = [](const std::string& text) {
    MessageBoxes().Show(QApplication::activeWindow(), texts::kApplicationTitle,
                        QString::fromStdString(kerba::Cp1251ToUtf8(text)), TBoxIcon::biNone);
  };
}

}  // namespace kavri
