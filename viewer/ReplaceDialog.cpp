/*
 * Builds the find-and-replace form from the grid's column captions and the previous request, and
 * reads the user's choices back as a TReplaceRequest. The five public widgets are created in the
 * initializer list and placed in a QFormLayout on the dialog, which makes the dialog their parent.
 * OK and Cancel map to accept and reject. Request reads the widgets' current state each time it is
 * called, and nothing here changes any data.
 */
#include "ReplaceDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "ViewerFeatureTexts.h"
#include "ViewerTexts.h"

namespace kerbaview {

TReplaceDialog::TReplaceDialog(const QStringList& fieldNames, const TReplaceRequest& previous, QWidget* parent)
    : QDialog(parent),
      Field(new QComboBox),
      Find(new QLineEdit),
      Replacement(new QLineEdit),
      CaseInsensitive(new QCheckBox(QString::fromUtf8(texts::kFindCase))),
      Whole(new QCheckBox(QString::fromUtf8(texts::kReplaceWhole))) {
  setWindowTitle(QString::fromUtf8(texts::kReplaceCaption));
  Field->addItems(fieldNames);
  // A Column outside the captions' range, such as the default -1, leaves the combo box on the item
  // addItems selected, which is the first caption when there is one.
  if (previous.Column >= 0 && previous.Column < fieldNames.size()) Field->setCurrentIndex(previous.Column);
  Find->setText(previous.Find);
  Replacement->setText(previous.Replacement);
  CaseInsensitive->setChecked(previous.CaseInsensitive);
  Whole->setChecked(previous.Whole);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8(texts::kReplaceButton));
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8(texts::kCancelButton));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* form = new QFormLayout(this);
  form->addRow(QString::fromUtf8(texts::kReplaceField), Field);
  form->addRow(QString::fromUtf8(texts::kReplaceFind), Find);
  form->addRow(QString::fromUtf8(texts::kReplaceWith), Replacement);
  form->addRow(CaseInsensitive);
  form->addRow(Whole);
  form->addRow(buttons);
  // Focus goes to the find box, so the user can type at once while the field and options carry
  // over from the previous request.
  Find->setFocus();
}

TReplaceRequest TReplaceDialog::Request() const {
  // Column is the combo box index, which is the grid column because the captions were added in
  // column order; with no captions it is -1.
  return {Field->currentIndex(), Find->text(), Replacement->text(), CaseInsensitive->isChecked(), Whole->isChecked()};
}

}  // namespace kerbaview
