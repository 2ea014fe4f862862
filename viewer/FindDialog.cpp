/*
 * Builds the find dialog pre-filled from the previous request; after it closes, Request reads the
 * widgets back into a TFindRequest.
 */
#include "FindDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "ViewerFeatureTexts.h"
#include "ViewerTexts.h"

namespace kerbaview {

TFindDialog::TFindDialog(const QStringList& fieldNames, const TFindRequest& previous, QWidget* parent)
    : QDialog(parent),
      Field(new QComboBox),
      Value(new QLineEdit),
      CaseInsensitive(new QCheckBox(QString::fromUtf8(texts::kFindCase))),
      Prefix(new QCheckBox(QString::fromUtf8(texts::kFindPrefix))),
      Contains(new QCheckBox(QString::fromUtf8(texts::kFindContains))) {
  setWindowTitle(QString::fromUtf8(texts::kFindCaption));
  Field->addItems(fieldNames);
  // A previous column outside the list, such as -1, leaves the combo box on its first field.
  if (previous.Column >= 0 && previous.Column < fieldNames.size()) Field->setCurrentIndex(previous.Column);
  Value->setText(previous.Value);
  CaseInsensitive->setChecked(previous.CaseInsensitive);
  Prefix->setChecked(previous.Prefix);
  Contains->setChecked(previous.Contains);
  // Prefix starts disabled when Contains is set and then follows the Contains box, since a search
  // anywhere in the text makes the prefix choice meaningless.
  Prefix->setEnabled(!previous.Contains);
  connect(Contains, &QCheckBox::toggled, Prefix, [this](bool on) { Prefix->setEnabled(!on); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8(texts::kFindButton));
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8(texts::kCancelButton));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* form = new QFormLayout(this);
  form->addRow(QString::fromUtf8(texts::kFindField), Field);
  form->addRow(QString::fromUtf8(texts::kFindValue), Value);
  form->addRow(CaseInsensitive);
  form->addRow(Prefix);
  form->addRow(Contains);
  form->addRow(buttons);
  // Focus goes to the value so the user can type at once.
  Value->setFocus();
}

// Column is the combo box's index, -1 when there were no field names.
TFindRequest TFindDialog::Request() const {
  return {Field->currentIndex(), Value->text(), CaseInsensitive->isChecked(), Prefix->isChecked(),
          Contains->isChecked()};
}

}  // namespace kerbaview
