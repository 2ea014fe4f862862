// The password prompt of a protected table: a small modal dialog built anew
// for every question, with a masked edit and OK and Cancel.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavri {

class TPasswordDialog : public QDialog {
  Q_OBJECT

 public:
  TPasswordDialog(const QString& caption, const QString& prompt, const QString& password,
                  QWidget* owner = nullptr);

  QLabel* Label;
  QLineEdit* Edit;
  QPushButton* OKButton;
  QPushButton* CancelButton;
};

// Shows the dialog; on OK password takes the edit's text and the result is
// true, otherwise password stays as it was.
bool PasswordDialog(const QString& caption, const QString& prompt, QString& password);

// Makes the dialog the engine's password prompt ("Login password", "Enter
// password:") and shows the engine's messages ("Password is invalid. Try
// again") in a box titled with the application's title.
void InstallQtUiHooks();

}  // namespace kavri
