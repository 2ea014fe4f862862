// TReplaceDialog: find and replace within one column: the field, the text to
// find, its replacement, whether case is ignored and whether only a whole
// value is replaced (otherwise every occurrence inside the value).
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kerbaview {

struct TReplaceRequest {
  int Column = -1;
  QString Find;
  QString Replacement;
  bool CaseInsensitive = false;
  bool Whole = false;
};

class TReplaceDialog : public QDialog {
  Q_OBJECT

 public:
  // fieldNames: the grid's column captions, in column order.
  TReplaceDialog(const QStringList& fieldNames, const TReplaceRequest& previous, QWidget* parent = nullptr);
  TReplaceRequest Request() const;

  QComboBox* Field;
  QLineEdit* Find;
  QLineEdit* Replacement;
  QCheckBox* CaseInsensitive;
  QCheckBox* Whole;
};

}  // namespace kerbaview
