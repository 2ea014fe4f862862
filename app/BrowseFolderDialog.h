// The folder-browse dialog: a title and the folder it opens at in, a chosen
// folder or a cancel out. File-system folders only. The Hook replaces the
// dialog (tests script it); it gets the folder to open at in folder.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kavri {

class TBrowseFolderDialog {
 public:
  using THook = std::function<bool(const QString& title, QString& folder)>;

  QString Title;
  QString InitialFolder;  // where the dialog opens; empty: the working folder
  QString Folder;         // the chosen folder after Execute returned true
  THook Hook;

  // Shows the dialog modally over owner; true with Folder set, false on cancel.
  bool Execute(QWidget* owner);
};

}  // namespace kavri
