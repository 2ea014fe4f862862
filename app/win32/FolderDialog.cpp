/*
 * Runs the shell's folder picker inside a COM apartment held only for that call, or runs Hook in
 * its place, and copies the chosen folder to Folder only on success. TComPtr releases each
 * interface and TComScope ends COM. They are destroyed in reverse order of creation, so every
 * interface is released before CoUninitialize. Texts are UTF-8 outside and are converted to wide
 * strings only at the Windows calls.
 */
#include "FolderDialog.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/win32/Wide.h"

namespace kavri::win32 {
namespace {

using kerba::win32::Narrow;
using kerba::win32::Widen;

// Holds a COM interface and releases it.
template <typename T>
class TComPtr {
 public:
  TComPtr() = default;
  ~TComPtr() {
    if (p_ != nullptr) p_->Release();
  }
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  T* operator->() const { return p_; }
  // Hands the slot to a creating call. It must still be empty then, because a pointer already
  // there would be overwritten without Release.
  T** Out() { return &p_; }
  T* Get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// COM on this thread for as long as the dialog is up (the window's thread is
// a single-threaded apartment; a second initialisation only counts up).
class TComScope {
 public:
  // S_FALSE, returned when the thread is already initialised, also counts as success and is
  // balanced by one CoUninitialize. A failure, such as a thread in another apartment mode, leaves
  // nothing to undo.
  TComScope() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~TComScope() {
    if (ok_) CoUninitialize();
  }
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;

 private:
  bool ok_;
};

bool ShowSystemDialog(HWND owner, const std::string& title, const std::string& start, std::string& chosen) {
  const TComScope com;
  TComPtr<IFileDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.Out()))))
    return false;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // The dialog's own options are kept, and the folder-only options are added to them.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
  dialog->SetTitle(Widen(title).c_str());
  // An empty or unparsable start folder leaves the dialog at its own default folder.
  if (!start.empty()) {
    TComPtr<IShellItem> folder;
    if (SUCCEEDED(SHCreateItemFromParsingName(Widen(start).c_str(), nullptr, IID_PPV_ARGS(folder.Out()))))
      dialog->SetFolder(folder.Get());
  }
  if (FAILED(dialog->Show(owner))) return false;  // cancelled, or the dialog failed
  TComPtr<IShellItem> result;
  if (FAILED(dialog->GetResult(result.Out()))) return false;
  PWSTR path = nullptr;
  // SIGDN_FILESYSPATH fails for an item that has no file-system path.
  if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) return false;
  chosen = Narrow(path);
  // The shell allocated the path with the COM task allocator, so it is freed here, after the
  // conversion.
  CoTaskMemFree(path);
  return true;
}

}  // namespace

bool TFolderDialog::Execute(HWND owner) {
  std::string chosen = InitialFolder;
  // The hook starts from InitialFolder in chosen and writes its answer there. Folder is changed
  // only on success, so a cancel keeps the previous choice.
  const bool ok = Hook ? Hook(Title, chosen) : ShowSystemDialog(owner, Title, InitialFolder, chosen);
  if (ok) Folder = chosen;
  return ok;
}

std::string UserHomeFolder() {
  PWSTR path = nullptr;
  std::string home;
  // On failure an empty string is returned.
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path))) home = Narrow(path);
  CoTaskMemFree(path);
  return home;
}

}  // namespace kavri::win32
