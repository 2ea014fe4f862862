/*
 * Runs the Hook when one is set, otherwise the system folder dialog, where an empty result counts
 * as cancel; Folder changes only on success.
 */
#include "BrowseFolderDialog.h"

#include <QFileDialog>

namespace kavri {

bool TBrowseFolderDialog::Execute(QWidget* owner) {
  QString chosen = InitialFolder;
  bool ok;
  if (Hook) {
    ok = Hook(Title, chosen);
  } else {
    chosen = QFileDialog::getExistingDirectory(owner, Title, InitialFolder, QFileDialog::ShowDirsOnly);
    ok = !chosen.isEmpty();
  }
  if (ok) Folder = chosen;
  return ok;
}

}  // namespace kavri
