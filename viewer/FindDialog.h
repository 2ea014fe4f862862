// TFindDialog: what to find (Ctrl+F): a field, a value, and whether case is
// ignored and the value is only the beginning, or any part, of the field's
// text.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kerbaview {

struct TFindRequest {
  int Column = -1;
  QString Value;
  bool CaseInsensitive = false;
  bool Prefix = false;
  // Anywhere in the field's text (Prefix is then not looked at).
  bool Contains = false;
};

class TFindDialog : public QDialog {
  Q_OBJECT

 public:
  // fieldNames: the grid's column captions, in column order.
  TFindDialog(const QStringList& fieldNames, const TFindRequest& previous, QWidget* parent = nullptr);
  TFindRequest Request() const;

  QComboBox* Field;
  QLineEdit* Value;
  QCheckBox* CaseInsensitive;
  QCheckBox* Prefix;
  QCheckBox* Contains;
};

}  // namespace kerbaview
