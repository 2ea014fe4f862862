/*
 * Shows the converter's modal boxes with Qt's QMessageBox, always as plain text, and lets a test
 * put its own TMessageBoxes in their place. MessageBoxes() returns the installed boxes while one
 * is set, otherwise one Qt implementation made on first use. SetMessageBoxes decides which one
 * every later call gets.
 */
#include "MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "AppTexts.h"

namespace kavri {
namespace {

// biNone, and any value the switch does not name, gives a box without an icon.
QMessageBox::Icon QtIcon(TBoxIcon icon) {
  switch (icon) {
    case TBoxIcon::biInformation:
      return QMessageBox::Information;
    case TBoxIcon::biError:
      return QMessageBox::Critical;
    case TBoxIcon::biNone:
      break;
  }
  return QMessageBox::NoIcon;
}

class TQtMessageBoxes : public TMessageBoxes {
 public:
  void Show(QWidget* owner, const QString& caption, const QString& text, TBoxIcon icon) override {
    QMessageBox box(QtIcon(icon), caption, text, QMessageBox::Ok, owner);
    // Texts carry paths, RegN values and the engine's messages: shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
  bool Ask(QWidget* owner, const QString& caption, const QString& text, bool defaultYes = true) override {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setTextFormat(Qt::PlainText);
    // The Yes and No buttons take the application's own texts instead of the toolkit's.
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8(texts::kYes));
    box.button(QMessageBox::No)->setText(QString::fromUtf8(texts::kNo));
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  }
};

// Not owned; while null, the Qt boxes are in use.
TMessageBoxes* installed = nullptr;

}  // namespace

TMessageBoxes& MessageBoxes() {
  static TQtMessageBoxes qtBoxes;
  return installed != nullptr ? *installed : qtBoxes;
}

void SetMessageBoxes(TMessageBoxes* boxes) { installed = boxes; }

}  // namespace kavri
