#include "MainWindow.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <span>
#include <string_view>

#include "AppTexts.h"
#include "ApplicationError.h"
#include "Dpi.h"
#include "Fonts.h"
#include "MessageBoxes.h"
#include "PasswordDialog.h"
#include "platform/win32/Wide.h"

namespace kavri::win32 {
namespace {

using kerba::win32::Narrow;
using kerba::win32::Widen;

constexpr wchar_t kWindowClass[] = L"KavriConverterMainWindow";
// A fixed size, and a minimise button, so that a long run can go on in the
// taskbar while the user works with other programs.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kWindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW;
constexpr int kFirstControlId = 1000;
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr char kHint[] = "Укажите каталог";
// The progress bar and its text at 96 DPI.
constexpr int kProgressHeight = 20;
constexpr int kProgressTextHeight = 15;
constexpr int kTooltipWidth = 600;
constexpr int64_t kProgressRange = 1000000;
constexpr UINT_PTR kTextBoxSubclass = 1;
constexpr UINT_PTR kPathEditSubclass = 2;

// One of the system's cursors (the names are resource numbers).
HCURSOR SystemCursor(LPSTR name) { return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(name)); }

// An error that escapes a handler goes to the application's general error
// box, titled with the application's title, and the program goes on; no
// error may pass through the system's frames.
template <typename Handler>
void RunHandler(HWND owner, Handler&& handler) {
  try {
    handler();
  } catch (...) {
    try {
      if (const std::optional<std::string> text = ApplicationErrorText(std::current_exception()))
        MessageBoxes().Show(owner, texts::kApplicationTitle, *text, TBoxIcon::biError);
    } catch (...) {
    }
  }
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Lines as an edit control holds them: "\r\n" between them.
std::wstring EditLines(const std::string& text) {
  std::wstring lines;
  for (wchar_t c : Widen(text)) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  return lines;
}

// The read-only text boxes: Tab leaves them, as it leaves every other
// control, and nothing is typed there, so no caret shows.
LRESULT CALLBACK TextBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
  if (message == WM_GETDLGCODE) return result & ~(DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_HASSETSEL);
  if (message == WM_SETFOCUS) HideCaret(box);
  return result;
}

// A path field: a path too long for the box shows its beginning and its
// folder's own name with "..." between them while the field has no focus;
// with the focus it shows the path whole, to be scrolled and selected.
LRESULT CALLBACK PathEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_PAINT && GetFocus() != edit) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(edit, &paint);
    RECT inside;
    GetClientRect(edit, &inside);
    const HWND parent = GetParent(edit);
    // The field's colours as its window gives them to every read-only edit.
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
    if (brush == nullptr) brush = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &inside, brush);
    if (!IsWindowEnabled(edit)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    const DWORD margins = static_cast<DWORD>(SendMessageW(edit, EM_GETMARGINS, 0, 0));
    inside.left += LOWORD(margins) + 1;
    inside.right -= HIWORD(margins) + 1;
    std::wstring text = WindowText(edit);
    DrawTextW(dc, text.data(), -1, &inside, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    SelectObject(dc, old);
    EndPaint(edit, &paint);
    return 0;
  }
  // The field is drawn whole again with the focus, and shortened without.
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) InvalidateRect(edit, nullptr, TRUE);
  return DefSubclassProc(edit, message, wParam, lParam);
}

// The hint of a control of owner's, text pointing to its words.
TOOLINFOW ToolInfo(HWND owner, HWND control, std::wstring& text) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text.data();
  return tool;
}

bool HighContrastOn() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof(contrast);
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void RegisterWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.lpfnWndProc = DefWindowProcW;  // replaced per window
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = SystemCursor(IDC_ARROW);
    // The program's own icon (resource 1), the system's where a program
    // has none.
    type.hIcon = LoadIconW(type.hInstance, MAKEINTRESOURCEW(1));
    if (type.hIcon == nullptr) type.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = kWindowClass;
    return RegisterClassExW(&type) != 0;
  }();
  (void)registered;
}

}  // namespace

TMainWindow::TMainWindow(std::unique_ptr<TConversionTable> tableFrom, std::unique_ptr<TConversionTable> tableTo)
    : HighContrast(HighContrastOn), TableFrom(std::move(tableFrom)), TableTo(std::move(tableTo)),
      Model(*this, *TableFrom, *TableTo) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  RegisterWindowClass();
  windowBrush_ = GetSysColorBrush(COLOR_WINDOW);
  BrowseFolderDialog.Title = Model.BrowseTitle();

  // Made without a size: its size follows the DPI of the monitor it is on.
  handle_ = CreateWindowExW(kWindowExStyle, kWindowClass, Widen(texts::kWindowCaption).c_str(), kWindowStyle, 0, 0,
                            0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (handle_ == nullptr)
    throw std::runtime_error("the converter's window could not be created: " +
                             kerba::win32::ErrorText(GetLastError()));
  SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TMainWindow::WindowProc));
  dpi_ = WindowDpi(handle_);
  CreateControls();
  LayOut();
  // In the middle of the desktop's work area.
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT frame;
  GetWindowRect(handle_, &frame);
  const long width = frame.right - frame.left;
  const long height = frame.bottom - frame.top;
  SetWindowPos(handle_, nullptr, area.left + std::max(0L, (area.right - area.left - width) / 2),
               area.top + std::max(0L, (area.bottom - area.top - height) / 2), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TMainWindow::~TMainWindow() {
  if (handle_ != nullptr) DestroyWindow(handle_);
}

HWND TMainWindow::CreateChild(const wchar_t* type, const char* text, DWORD style, DWORD exStyle) {
  const HWND child = CreateWindowExW(exStyle, type, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                     handle_, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (child == nullptr)
    throw std::runtime_error("a control of the converter's window could not be created: " +
                             kerba::win32::ErrorText(GetLastError()));
  return child;
}

HWND TMainWindow::CreateItem(const TLayoutItem& item) {
  const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
  // A label with an Alt letter lets the system read its "&".
  const bool altLetter = item.text != nullptr && std::string_view(item.text).find('&') != std::string_view::npos;
  const DWORD label = SS_LEFT | (altLetter ? 0 : SS_NOPREFIX);
  HWND child = nullptr;
  switch (item.kind) {
    case TItemKind::ikLabel:
    case TItemKind::ikGroupCaption: child = CreateChild(L"STATIC", item.text, label, 0); break;
    case TItemKind::ikGroupBox: child = CreateChild(L"BUTTON", item.text, BS_GROUPBOX | WS_CLIPSIBLINGS, 0); break;
    case TItemKind::ikPathField:
      child = CreateChild(L"EDIT", item.text, WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
      SetWindowSubclass(child, PathEditProc, kPathEditSubclass, 0);
      break;
    case TItemKind::ikButton: child = CreateChild(L"BUTTON", item.text, button, 0); break;
    case TItemKind::ikCheckBox: child = CreateChild(L"BUTTON", item.text, WS_TABSTOP | BS_AUTOCHECKBOX, 0); break;
    case TItemKind::ikMemo: {
      std::string intro;
      for (const char* line : texts::kIntroLines) intro += (intro.empty() ? "" : "\n") + std::string(line);
      child = CreateChild(L"EDIT", "", WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_CENTER, WS_EX_CLIENTEDGE);
      SetWindowTextW(child, EditLines(intro).c_str());
      SetWindowSubclass(child, TextBoxProc, kTextBoxSubclass, 0);
      break;
    }
    case TItemKind::ikLog:
      child = CreateChild(L"EDIT", item.text,
                          WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                          WS_EX_CLIENTEDGE);
      SendMessageW(child, EM_SETLIMITTEXT, 0, 0);  // as long as the log grows
      SetWindowSubclass(child, TextBoxProc, kTextBoxSubclass, 0);
      break;
    case TItemKind::ikBevel: child = CreateChild(L"STATIC", "", SS_ETCHEDVERT, 0); break;
  }
  if (item.control) {
    controls_[static_cast<int>(*item.control)] = child;
    SetWindowLongPtrW(child, GWLP_ID, kFirstControlId + static_cast<int>(*item.control));
  }
  return child;
}

void TMainWindow::AddTooltip(HWND control, const std::string& text) {
  std::wstring wide = Widen(text);
  TOOLINFOW tool = ToolInfo(handle_, control, wide);
  SendMessageW(Tooltips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TMainWindow::CreateControls() {
  using C = TControl;
  // The progress first: on top of the log, which does not paint over it.
  pbProgress = CreateChild(PROGRESS_CLASSW, "", 0, 0);
  lbProgress = CreateChild(L"STATIC", "", SS_CENTER | SS_NOPREFIX | SS_ENDELLIPSIS, 0);
  ShowWindow(pbProgress, SW_HIDE);
  ShowWindow(lbProgress, SW_HIDE);
  // The rest in the tab order, which is the order of creation. The lists'
  // caption lies above their group box, which does not paint under it (a
  // themed group box keeps its theme's text colour: the caption is a label
  // of its own, in navy).
  for (const TLayoutItem& item : WindowLayout()) items_.push_back(CreateItem(item));
  ShowWindow(Control(TControl::ctLogFolder), SW_HIDE);  // until a log file is kept
  lbFrom = Item("lbFrom");
  lbTo = Item("lbTo");
  lbImg1 = Item("lbImg1");
  lbImg2 = Item("lbImg2");
  Bevel1 = Item("Bevel1");
  gbLists = Item("gbLists");
  lbLists = Item("lbLists");

  Tooltips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  for (TControl browse : {C::ctFrom, C::ctImg, C::ctTo}) AddTooltip(Control(browse), kHint);
  // The path fields show their whole path as a hint.
  for (TControl field : {C::ctPathFrom, C::ctPathImg, C::ctPathTo}) AddTooltip(Control(field), "");
}

HWND TMainWindow::Item(const char* name) const {
  const std::span<const TLayoutItem> layout = WindowLayout();
  for (size_t i = 0; i < layout.size() && i < items_.size(); ++i)
    if (std::string_view(layout[i].name) == name) return items_[i];
  return nullptr;
}

void TMainWindow::PlaceChild(HWND child, const TPlace& place, bool bold) {
  SetWindowPos(child, nullptr, place.left, place.top, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont(dpi_, bold)), TRUE);
}

TPlace TMainWindow::CaptionPlace(HWND caption, const TPlace& place) const {
  SIZE size{};
  const HDC dc = GetDC(caption);
  const HGDIOBJ old = SelectObject(dc, WindowFont(dpi_, true));
  const std::wstring text = WindowText(caption);
  // The "&" of the Alt letter is not drawn.
  std::wstring shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;  // "&x" draws x, "&&" an ampersand
    shown += text[i];
  }
  GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(caption, dc);
  return {place.left, place.top, static_cast<int>(size.cx), place.height};
}

void TMainWindow::LayOut() {
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont(dpi_)), FALSE);
  const std::span<const TLayoutItem> layout = WindowLayout();
  for (size_t i = 0; i < layout.size(); ++i) {
    TPlace place = ScaleForDpi(layout[i].place, dpi_);
    const bool font = layout[i].kind != TItemKind::ikBevel;
    if (layout[i].kind == TItemKind::ikGroupCaption) {
      SendMessageW(items_[i], WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont(dpi_, true)), FALSE);
      place = CaptionPlace(items_[i], place);
    }
    if (font) {
      PlaceChild(items_[i], place, layout[i].bold);
    } else {
      SetWindowPos(items_[i], nullptr, place.left, place.top, place.width, place.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // The progress over the log's bottom edge, inside its frame and left of
  // its scroll bar.
  const TPlace log = ScaleForDpi(LayoutItemOf(TControl::ctLog)->place, dpi_);
  const int scrollBar = SystemMetricForDpi(SM_CXVSCROLL, dpi_);
  const int edge = SystemMetricForDpi(SM_CXEDGE, dpi_);
  const int barHeight = ScaleForDpi(kProgressHeight, dpi_);
  const int textHeight = ScaleForDpi(kProgressTextHeight, dpi_);
  const int barWidth = log.width - 2 * edge - scrollBar;
  const int barTop = log.bottom() - edge - barHeight;
  PlaceChild(pbProgress, {log.left + edge, barTop, barWidth, barHeight}, false);
  PlaceChild(lbProgress, {log.left + edge, barTop - textHeight, barWidth, textHeight}, false);
  SendMessageW(Tooltips, TTM_SETMAXTIPWIDTH, 0, ScaleForDpi(kTooltipWidth, dpi_));

  const TPlace client = ScaleForDpi(kClientArea, dpi_);
  const SIZE outer = WindowSizeForClient(client.width, client.height, kWindowStyle, kWindowExStyle, dpi_);
  SetWindowPos(handle_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Where the frame drawn differs from the one computed for the DPI (a
  // system that scales no frame), the frame as it is decides.
  RECT frame;
  RECT inside;
  GetWindowRect(handle_, &frame);
  GetClientRect(handle_, &inside);
  if (inside.right != client.width || inside.bottom != client.height)
    SetWindowPos(handle_, nullptr, 0, 0, frame.right - frame.left + client.width - inside.right,
                 frame.bottom - frame.top + client.height - inside.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(handle_, nullptr, TRUE);
}

void TMainWindow::DpiChanged(int dpi, const RECT& suggested) {
  dpi_ = dpi;
  LayOut();
  // Where the system puts the window on the new monitor; the size is ours.
  SetWindowPos(handle_, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND TMainWindow::Control(TControl control) const { return controls_[static_cast<int>(control)]; }

std::optional<TControl> TMainWindow::ControlOf(HWND window) const {
  if (window == nullptr) return std::nullopt;
  const auto found = std::find(std::begin(controls_), std::end(controls_), window);
  if (found == std::end(controls_)) return std::nullopt;
  return static_cast<TControl>(found - std::begin(controls_));
}

std::string TMainWindow::Text(HWND window) const {
  std::string text = Narrow(WindowText(window));
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
  return plain;
}

std::vector<std::string> TMainWindow::LogLines() const {
  const std::string text = Text(Control(TControl::ctLog));
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

bool TMainWindow::ProgressShown() const { return IsWindowVisible(pbProgress) != FALSE; }

void TMainWindow::Show() {
  ShowWindow(handle_, SW_SHOWNORMAL);
  SetForegroundWindow(handle_);
  UpdateWindow(handle_);
  RunHandler(handle_, [this] { Model.FormShow(); });
  // The focused control shows its outline from the start, as it does once
  // the user has pressed Tab.
  SendMessageW(handle_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

void TMainWindow::RunMessageLoop() {
  MSG message;
  while (handle_ != nullptr && GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
}

void TMainWindow::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {  // for the loop that waits for it
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    Dispatch(message);
  }
}

void TMainWindow::Dispatch(MSG& message) {
  if (PreviewKey(message)) return;
  if (handle_ != nullptr && IsDialogMessageW(handle_, &message)) return;  // Tab and the arrows between controls
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

bool TMainWindow::PreviewKey(const MSG& message) {
  // With no control focused (all disabled) the window itself gets the keys,
  // as system keys; Alt+Enter is one too.
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  if (handle_ == nullptr || (message.hwnd != handle_ && !IsChild(handle_, message.hwnd))) return false;
  std::optional<TWindowKey> key;
  if (message.wParam == VK_RETURN) key = TWindowKey::wkEnter;
  if (message.wParam == VK_ESCAPE) key = TWindowKey::wkEscape;
  if (!key) return false;
  bool taken = false;
  RunHandler(handle_, [&] { taken = Model.KeyDown(*key); });
  // Enter and Escape belong to the window: the focused control gets neither.
  return taken;
}

LRESULT CALLBACK TMainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TMainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT TMainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = handle_;
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0) Command(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      return 0;
    case WM_DPICHANGED:
      DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_NEXTDLGCTL: {
      // The focus moves as in a dialog: the system's dialog manager moves
      // it so for the Alt letter of a label, to the control after it.
      const HWND next = LOWORD(lParam) != 0 ? reinterpret_cast<HWND>(wParam)
                                            : GetNextDlgTabItem(window, GetFocus(), wParam != 0 ? TRUE : FALSE);
      if (next != nullptr) ::SetFocus(next);
      return 0;
    }
    case WM_QUERYENDSESSION:
      // A shutdown or sign-out in the middle of a run would leave the new
      // table unwritten: the system is asked to wait, with the reason the
      // run gave it.
      return Model.Running() ? FALSE : TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      return ControlColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SETCURSOR:
      if (busy_ && LOWORD(lParam) == HTCLIENT) {
        SetCursor(SystemCursor(IDC_APPSTARTING));
        return TRUE;
      }
      break;
    case WM_ACTIVATE:
      // The focused control is kept while another window is active (a box,
      // another program) and gets the focus back, as in a dialog.
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (const HWND focused = GetFocus(); focused != nullptr && IsChild(window, focused)) focus_ = focused;
        return 0;
      }
      if (focus_ != nullptr && IsWindow(focus_) && IsWindowEnabled(focus_)) {
        ::SetFocus(focus_);
        return 0;
      }
      break;
    case WM_CLOSE: {
      bool may = true;
      RunHandler(window, [&] { may = Model.CloseRequested(); });
      if (may) DestroyWindow(window);
      return 0;
    }
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      handle_ = nullptr;
      std::fill(std::begin(controls_), std::end(controls_), nullptr);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void TMainWindow::Command(HWND control, int notification) {
  const std::optional<TControl> which = ControlOf(control);
  if (!which || notification != BN_CLICKED) return;
  using C = TControl;
  RunHandler(handle_, [&] {
    switch (*which) {
      case C::ctFrom:
      case C::ctImg:
      case C::ctTo: Model.BrowseClicked(*which); break;
      case C::ctCheck: Model.CheckAllClicked(); break;
      case C::ctUncheck: Model.UncheckAllClicked(); break;
      case C::ctCancel: Model.CancelClicked(); break;
      case C::ctOK: Model.OkClicked(); break;
      case C::ctCheckRun: Model.CheckRunClicked(); break;
      case C::ctLogFolder: Model.OpenLogFolderClicked(); break;
      case C::ctListFrom:
      case C::ctListForma:
      case C::ctListKol:
        Model.ListToggled(*which, SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
        break;
      default: break;
    }
  });
}

LRESULT TMainWindow::ControlColours(HDC dc, HWND control) {
  const HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  if (control == lbFrom || control == lbTo || control == lbImg1 || control == lbImg2 || control == lbLists) {
    // High-contrast themes choose their own colours: navy may be unreadable.
    SetTextColor(dc, HighContrast && HighContrast() ? GetSysColor(COLOR_BTNTEXT) : kNavy);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(face);
  }
  if (control == Control(TControl::ctMemo)) {
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(face);
  }
  // The fields and the log on the window's own colour, as text boxes are;
  // disabled they take the system's disabled look.
  const std::optional<TControl> which = ControlOf(control);
  const bool field = which && (*which == TControl::ctPathFrom || *which == TControl::ctPathImg ||
                               *which == TControl::ctPathTo || *which == TControl::ctLog);
  if ((field || control == lbProgress) && IsWindowEnabled(control)) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(windowBrush_);
  }
  return DefWindowProcW(handle_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
}

void TMainWindow::SetEnabled(TControl control, bool enabled) {
  EnableWindow(Control(control), enabled ? TRUE : FALSE);
  InvalidateRect(Control(control), nullptr, TRUE);
}

void TMainWindow::SetFocus(TControl control) { ::SetFocus(Control(control)); }

std::optional<TControl> TMainWindow::FocusedControl() const { return ControlOf(GetFocus()); }

void TMainWindow::SetPathText(TControl field, const std::string& path) {
  const HWND edit = Control(field);
  SetWindowTextW(edit, Widen(path).c_str());
  std::wstring tip = Widen(path);
  TOOLINFOW tool = ToolInfo(handle_, edit, tip);
  SendMessageW(Tooltips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  InvalidateRect(edit, nullptr, TRUE);
}

void TMainWindow::SetChecked(TControl box, bool checked) {
  SendMessageW(Control(box), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TMainWindow::ClearLog() { SetWindowTextW(Control(TControl::ctLog), L""); }

void TMainWindow::AppendLog(const std::string& line) {
  const HWND log = Control(TControl::ctLog);
  const int length = GetWindowTextLengthW(log);
  const std::wstring text = (length > 0 ? L"\r\n" : L"") + EditLines(line);
  SendMessageW(log, EM_SETSEL, length, length);
  SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TMainWindow::ShowMessage(const std::string& caption, const std::string& text, TBoxIcon icon) {
  MessageBoxes().Show(handle_, caption, text, icon);
}

bool TMainWindow::Ask(const std::string& caption, const std::string& question) {
  return MessageBoxes().Ask(handle_, caption, question);
}

bool TMainWindow::AskPassword(const std::string& caption, const std::string& prompt, std::string& password) {
  return PasswordDialog(handle_, caption, prompt, password);
}

bool TMainWindow::BrowseFolder(const std::string& title, const std::string& startFolder, std::string& chosen) {
  BrowseFolderDialog.Title = title;
  BrowseFolderDialog.InitialFolder = startFolder.empty() ? UserHomeFolder() : startFolder;
  if (!BrowseFolderDialog.Execute(handle_)) return false;
  chosen = BrowseFolderDialog.Folder;
  return true;
}

void TMainWindow::ShowProgress(const std::string& text, int64_t done, int64_t total) {
  // Bytes of a large file do not fit the bar's range: it counts in parts of
  // the whole then.
  const int64_t range = std::clamp<int64_t>(total, 0, kProgressRange);
  const int64_t value = total > 0 ? std::clamp<int64_t>(done, 0, total) * range / total : 0;
  SendMessageW(pbProgress, PBM_SETRANGE32, 0, static_cast<LPARAM>(range));
  SendMessageW(pbProgress, PBM_SETPOS, static_cast<WPARAM>(value), 0);
  if (text != progressText_ || !ProgressShown()) {
    progressText_ = text;
    SetWindowTextW(lbProgress, Widen(text).c_str());
  }
  ShowWindow(lbProgress, SW_SHOWNA);
  ShowWindow(pbProgress, SW_SHOWNA);
  if (session_) session_->Progress(done, total);
}

void TMainWindow::HideProgress() {
  ShowWindow(pbProgress, SW_HIDE);
  ShowWindow(lbProgress, SW_HIDE);
  progressText_.clear();
  if (session_) session_->Busy();
}

void TMainWindow::RunStateChanged(bool running) {
  if (running && !session_) session_.emplace(handle_);
  if (!running) session_.reset();
}

void TMainWindow::SetBusy(bool busy) {
  busy_ = busy;
  // The pointer over the window changes now, not at its next move.
  POINT pointer;
  RECT place;
  if (GetCursorPos(&pointer) && GetWindowRect(handle_, &place) && PtInRect(&place, pointer))
    SetCursor(SystemCursor(busy ? IDC_APPSTARTING : IDC_ARROW));
}

void TMainWindow::Close() {
  if (handle_ != nullptr) SendMessageW(handle_, WM_CLOSE, 0, 0);
}

void TMainWindow::ShowLogFile(const std::string& path) {
  const HWND button = Control(TControl::ctLogFolder);
  std::wstring hint = Widen(path);
  TOOLINFOW tool = ToolInfo(handle_, button, hint);
  SendMessageW(Tooltips, path.empty() ? TTM_DELTOOLW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  EnableWindow(button, path.empty() ? FALSE : TRUE);
  ShowWindow(button, path.empty() ? SW_HIDE : SW_SHOWNA);
}

void TMainWindow::OpenFolder(const std::string& folder) {
  ShellExecuteW(handle_, L"open", Widen(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool TMainWindow::AskDefaultNo(const std::string& caption, const std::string& question) {
  return MessageBoxes().Ask(handle_, caption, question, false);
}

void TMainWindow::CloseSoon() {
  if (handle_ != nullptr) PostMessageW(handle_, WM_CLOSE, 0, 0);
}

}  // namespace kavri::win32
