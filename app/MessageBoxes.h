// Modal message boxes of the converter, behind an interface so that the
// tests can record them instead of waiting for a click.
#pragma once

#include <QString>

#include "MainWindowView.h"

class QWidget;

namespace kavri {

class TMessageBoxes {
 public:
  virtual ~TMessageBoxes() = default;
  // A modal box with one OK button, owned by owner (may be null).
  virtual void Show(QWidget* owner, const QString& caption, const QString& text, TBoxIcon icon) = 0;
  // A modal Yes/No question, Enter answering Yes (or No when not
  // defaultYes); true for Yes.
  virtual bool Ask(QWidget* owner, const QString& caption, const QString& text, bool defaultYes = true) = 0;
};

// The boxes in use: Qt's own message boxes unless a test installed others.
TMessageBoxes& MessageBoxes();
// Installs boxes (not owned); null restores Qt's.
void SetMessageBoxes(TMessageBoxes* boxes);

}  // namespace kavri
