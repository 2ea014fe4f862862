// The read-only edit that shows a chosen folder. A path too long for the box
// shows its beginning and its end with "…" between them (the drive or root
// and the folder's own name are what tell folders apart), and the whole path
// is its tooltip. With the focus it shows the path whole, to be scrolled and
// selected as in any edit.
#pragma once

#include <QLineEdit>

namespace kavri {

class TPathEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TPathEdit(QWidget* parent = nullptr);

  // The text as the box shows it without the focus: the path, or the path
  // shortened in the middle when it is wider than the box.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int TextWidth() const;
};

}  // namespace kavri
