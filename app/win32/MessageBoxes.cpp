#include "MessageBoxes.h"

#include <string_view>

#include "AppTexts.h"
#include "platform/win32/Wide.h"

namespace kavri::win32 {
namespace {

using kerba::win32::Widen;

// The box's buttons speak the system's language; the converter speaks
// Russian. A hook on the thread sees the box just before it is shown and
// words its buttons anew; it unhooks itself at once.
thread_local HHOOK buttonHook = nullptr;

LRESULT CALLBACK RenameButtons(int code, WPARAM wParam, LPARAM lParam) {
  const HHOOK hook = buttonHook;
  wchar_t type[16] = {};
  if (code == HCBT_ACTIVATE && GetClassNameW(reinterpret_cast<HWND>(wParam), type, 16) > 0 &&
      std::wstring_view(type) == L"#32770") {  // the box, not a window activated before it
    const auto box = reinterpret_cast<HWND>(wParam);
    SetDlgItemTextW(box, IDYES, Widen(texts::kYes).c_str());
    SetDlgItemTextW(box, IDNO, Widen(texts::kNo).c_str());
    SetDlgItemTextW(box, IDOK, Widen(texts::kOkButton).c_str());
    UnhookWindowsHookEx(hook);
    buttonHook = nullptr;
    return 0;
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

int SystemBox(HWND owner, const std::string& caption, const std::string& text, UINT type) {
  if (buttonHook == nullptr) buttonHook = SetWindowsHookExW(WH_CBT, RenameButtons, nullptr, GetCurrentThreadId());
  // Texts carry paths, RegN values and the engine's messages: MessageBoxW
  // shows them as they are, and "&" is no mnemonic in its text.
  const int answer = MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), type | MB_SETFOREGROUND);
  if (buttonHook != nullptr) {  // the box was never shown
    UnhookWindowsHookEx(buttonHook);
    buttonHook = nullptr;
  }
  return answer;
}

UINT IconStyle(TBoxIcon icon) {
  switch (icon) {
    case TBoxIcon::biInformation: return MB_ICONINFORMATION;
    case TBoxIcon::biError: return MB_ICONERROR;
    case TBoxIcon::biNone: break;
  }
  return 0;
}

class TSystemMessageBoxes : public TMessageBoxes {
 public:
  void Show(HWND owner, const std::string& caption, const std::string& text, TBoxIcon icon) override {
    SystemBox(owner, caption, text, MB_OK | IconStyle(icon));
  }
  bool Ask(HWND owner, const std::string& caption, const std::string& question, bool defaultYes = true) override {
    const UINT defaultButton = defaultYes ? MB_DEFBUTTON1 : MB_DEFBUTTON2;
    return SystemBox(owner, caption, question, MB_YESNO | MB_ICONQUESTION | defaultButton) == IDYES;
  }
};

TMessageBoxes* installed = nullptr;

}  // namespace

TMessageBoxes& MessageBoxes() {
  static TSystemMessageBoxes systemBoxes;
  return installed != nullptr ? *installed : systemBoxes;
}

void SetMessageBoxes(TMessageBoxes* boxes) { installed = boxes; }

}  // namespace kavri::win32
