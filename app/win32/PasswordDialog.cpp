/*
 * Shows a modal password dialog built from an in-memory template that has no controls. On
 * WM_INITDIALOG, DialogProc stores the TPasswordState pointer in DWLP_USER and creates the
 * controls, placed in 96-DPI design pixels and scaled to the dialog's DPI. A prompt taller than
 * two lines pushes the edit and buttons down and makes the dialog taller. OK copies the edit's
 * text into the state, and PasswordDialog turns it back into UTF-8. InstallWin32UiHooks hands the
 * engine two lambdas that show this dialog or a message box over the thread's active window.
 */
#include "PasswordDialog.h"

#include <algorithm>
#include <vector>

#include "AppTexts.h"
#include "Dpi.h"
#include "Fonts.h"
#include "MessageBoxes.h"
#include "WindowLayout.h"
#include "WindowUiHooks.h"
#include "platform/win32/Wide.h"

namespace kavri::win32 {
namespace {

using kerba::win32::Narrow;
using kerba::win32::Widen;

// Passed from PasswordDialog to DialogProc through DWLP_USER and living on PasswordDialog's stack
// for the whole modal loop; password carries the starting text in and the typed text out.
struct TPasswordState {
  std::wstring caption;
  std::wstring prompt;
  std::wstring password;
};

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// The prompt's width; two lines of it fit the dialog as it is, a longer
// prompt (one that names its table) moves the rest down.
constexpr int kPromptWidth = 170;
// The smallest prompt height in design pixels; the edit's and buttons' places below assume this
// height, and extra is added to them for taller prompts.
constexpr int kPromptHeight = 28;

// A control at place, given in pixels at 96 DPI, scaled to the dialog's DPI.
HWND Child(HWND dialog, const wchar_t* type, const std::wstring& text, DWORD style, DWORD exStyle, int id,
           const TPlace& designPlace) {
  const int dpi = WindowDpi(dialog);
  const TPlace place = ScaleForDpi(designPlace, dpi);
  const HWND child = CreateWindowExW(exStyle, type, text.c_str(), WS_CHILD | WS_VISIBLE | style, place.left,
                                     place.top, place.width, place.height, dialog,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  // The font matches the scaled size, and FALSE skips a redraw because the control is not yet
  // shown.
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont(dpi)), FALSE);
  return child;
}

void CreateControls(HWND dialog, const TPasswordState& state) {
  SetWindowTextW(dialog, state.caption.c_str());
  const int dpi = WindowDpi(dialog);
  // Only the width is fixed; DT_CALCRECT sets bottom to the wrapped text's height in device
  // pixels, measured with the same font and no-prefix rule the static control uses.
  RECT text{0, 0, ScaleForDpi(kPromptWidth, dpi), 0};
  const HDC dc = GetDC(dialog);
  const HGDIOBJ old = SelectObject(dc, WindowFont(dpi));
  DrawTextW(dc, state.prompt.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  // The prompt's height back in pixels at 96 DPI, as the places below are.
  const int promptHeight = std::max<int>(kPromptHeight, (text.bottom * kDesignDpi + dpi - 1) / dpi);
  // Rounded up when scaled back, e.g. a 60-pixel measure at 144 DPI gives (5760+143)/144 = 40, so
  // extra is 12: the edit moves to 57, the buttons to 89 and the client height to 128.
  const int extra = promptHeight - kPromptHeight;

  Child(dialog, L"STATIC", state.prompt, SS_LEFT | SS_NOPREFIX, 0, kPasswordPromptId,
        {18, 7, kPromptWidth, promptHeight});
  const HWND edit = Child(dialog, L"EDIT", state.password, WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL,
                          WS_EX_CLIENTEDGE, kPasswordEditId, {18, 45 + extra, kPromptWidth, 21});
  SendMessageW(edit, EM_SETPASSWORDCHAR, L'*', 0);
  SendMessageW(edit, EM_SETLIMITTEXT, 255, 0);
  // Selects the whole starting password so the first keystroke replaces it.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  Child(dialog, L"BUTTON", Widen(texts::kOkButton), WS_TABSTOP | BS_DEFPUSHBUTTON, 0, IDOK,
        {18, 77 + extra, 75, 25});
  Child(dialog, L"BUTTON", Widen(texts::kCancelButton), WS_TABSTOP | BS_PUSHBUTTON, 0, IDCANCEL,
        {113, 77 + extra, 75, 25});

  // The client area is 205 by 116+extra design pixels, turned into the outer size for this style
  // at this DPI; the dialog is then centred on the work area, not on the owner.
  const SIZE frame = WindowSizeForClient(ScaleForDpi(205, dpi), ScaleForDpi(116 + extra, dpi), kDialogStyle,
                                         WS_EX_DLGMODALFRAME, dpi);
  const int width = frame.cx;
  const int height = frame.cy;
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  SetWindowPos(dialog, nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, width, height, SWP_NOZORDER);
  // The focus goes to the edit here, which is why WM_INITDIALOG returns FALSE: TRUE would let the
  // dialog manager move the focus to its own choice.
  SetFocus(edit);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // DWLP_USER is zero until WM_INITDIALOG, so state is null for earlier messages; only the IDOK
  // branch reads it.
  auto* state = reinterpret_cast<TPasswordState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      CreateControls(dialog, *reinterpret_cast<TPasswordState*>(lParam));
      return FALSE;  // the focus is set
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        const HWND edit = GetDlgItem(dialog, kPasswordEditId);
        // One more character for the terminator; the string is then cut to the count
        // GetWindowTextW copied.
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
        state->password = text;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      // Escape and the close box also arrive as IDCANCEL, leaving state.password unread.
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

bool PasswordDialog(HWND owner, const std::string& caption, const std::string& prompt, std::string& password) {
  // A template without controls (they are made in pixels when the dialog
  // starts): the header, then no menu, the standard class and no title.
  std::vector<DWORD> storage((sizeof(DLGTEMPLATE) + 3 * sizeof(WORD) + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
  // DLGTEMPLATE is followed by three zero WORDs for menu, class and title, rounded up to whole
  // DWORDs so the template is DWORD-aligned; zero-filling also leaves the control count and the
  // position and size at 0.
  auto* dialog = reinterpret_cast<DLGTEMPLATE*>(storage.data());
  dialog->style = kDialogStyle;
  dialog->dwExtendedStyle = WS_EX_DLGMODALFRAME;
  TPasswordState state{Widen(caption), Widen(prompt), Widen(password)};
  const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog, owner, DialogProc,
                                                 reinterpret_cast<LPARAM>(&state));
  // Cancel and a failed DialogBoxIndirectParamW (-1) both return false without touching password.
  if (result != IDOK) return false;
  password = Narrow(state.password);
  return true;
}

void InstallWin32UiHooks() {
  InstallWindowUiHooks(
      [](const std::string& caption, const std::string& prompt, std::string& password) {
        // GetActiveWindow is the calling thread's active window and may be null, giving an unowned
        // dialog.
        return PasswordDialog(GetActiveWindow(), caption, prompt, password);
      },
      [](const std::string& caption, const std::string& text, TBoxIcon icon) {
        MessageBoxes().Show(GetActiveWindow(), caption, text, icon);
      });
}

}  // namespace kavri::win32
