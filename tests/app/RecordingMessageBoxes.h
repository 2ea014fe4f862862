// Message boxes that record what they were asked to show instead of waiting
// for a click; installed for the life of the object.
#pragma once

#include <QString>
#include <vector>

#include "MessageBoxes.h"

namespace kavri::test {

struct ShownBox {
  QString caption;
  QString text;
  TBoxIcon icon;
  bool operator==(const ShownBox&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ShownBox& box) {
  return out << "[" << box.caption.toStdString() << "] " << box.text.toStdString() << " icon "
             << static_cast<int>(box.icon);
}

class RecordingMessageBoxes : public TMessageBoxes {
 public:
  RecordingMessageBoxes() { SetMessageBoxes(this); }
  ~RecordingMessageBoxes() override { SetMessageBoxes(nullptr); }

  void Show(QWidget*, const QString& caption, const QString& text, TBoxIcon icon) override {
    shown.push_back({caption, text, icon});
  }
  bool Ask(QWidget*, const QString& caption, const QString& text, bool defaultYes = true) override {
    asked.push_back({caption, text, TBoxIcon::biNone});
    defaultAnswers.push_back(defaultYes);
    return answer;
  }

  std::vector<ShownBox> shown;
  std::vector<ShownBox> asked;
  std::vector<bool> defaultAnswers;  // whether Enter said Yes, for each question
  bool answer = true;
};

}  // namespace kavri::test
