// The converter's modal message boxes on Windows: the system's MessageBoxW
// with its buttons worded in Russian, behind an interface so that the tests
// can record the boxes instead of waiting for a click.
#pragma once

#include <windows.h>

#include <string>

#include "MainWindowView.h"

namespace kavri::win32 {

class TMessageBoxes {
 public:
  virtual ~TMessageBoxes() = default;
  // A modal box with one OK button over owner (may be null). UTF-8 texts.
  virtual void Show(HWND owner, const std::string& caption, const std::string& text, TBoxIcon icon) = 0;
  // A modal Yes/No question, "Да" the default (or "Нет" when not
  // defaultYes); true for Yes.
  virtual bool Ask(HWND owner, const std::string& caption, const std::string& question, bool defaultYes = true) = 0;
};

// The boxes in use: the system's unless a test installed others.
TMessageBoxes& MessageBoxes();
// Installs boxes (not owned); null restores the system's.
void SetMessageBoxes(TMessageBoxes* boxes);

}  // namespace kavri::win32
