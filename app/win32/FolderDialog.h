// The folder-browse dialog on Windows: the system's file dialog choosing a
// folder (IFileDialog with FOS_PICKFOLDERS), file-system folders only. A
// title and the folder it opens at in, a chosen folder or a cancel out. The
// Hook replaces the dialog (tests script it); it gets the folder to open at
// in folder.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace kavri::win32 {

class TFolderDialog {
 public:
  using THook = std::function<bool(const std::string& title, std::string& folder)>;

  std::string Title;
  std::string InitialFolder;  // where the dialog opens (UTF-8); empty: the system's choice
  std::string Folder;         // the chosen folder after Execute returned true
  THook Hook;

  // Shows the dialog modally over owner; true with Folder set, false on cancel.
  bool Execute(HWND owner);
};

// The user's own folder (the profile folder), where a first choice opens.
std::string UserHomeFolder();

}  // namespace kavri::win32
