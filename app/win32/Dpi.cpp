/*
 * Finds the DPI-aware user32 calls by name, each once, and falls back to the system-DPI call where
 * a function is missing or fails, so the same code runs on Windows with or without them. Each
 * public function keeps its looked-up pointer in a function-local static, filled on its first
 * call.
 */
#include "Dpi.h"

#include "WindowLayout.h"

namespace kavri::win32 {
namespace {

// A function of user32 looked up by name: nullptr on a system without it.
template <typename Function>
Function User32(const char* name) {
  // user32 is already loaded because this file calls its functions directly, so GetModuleHandleW
  // finds it. The cast through void* turns the returned FARPROC into the requested function
  // pointer type.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

int SystemDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A DPI of zero or less from GetDeviceCaps falls back to kDesignDpi.
  return dpi > 0 ? dpi : kDesignDpi;
}

}  // namespace

int WindowDpi(HWND window) {
  static const auto getDpiForWindow = User32<GetDpiForWindowFn>("GetDpiForWindow");
  // A null window or a missing function gives 0. Like a 0 returned by the call itself, that falls
  // back to the system DPI.
  const UINT dpi = getDpiForWindow != nullptr && window != nullptr ? getDpiForWindow(window) : 0;
  return dpi != 0 ? static_cast<int>(dpi) : SystemDpi();
}

SIZE WindowSizeForClient(int width, int height, DWORD style, DWORD exStyle, int dpi) {
  static const auto adjust = User32<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, width, height};
  // Without the per-DPI function, or when it fails, the frame is measured at the system's DPI;
  // both calls are told the window has no menu.
  if (adjust == nullptr || !adjust(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi)))
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

int SystemMetricForDpi(int index, int dpi) {
  static const auto metric = User32<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
  // The call without a DPI gives the metric at the system's DPI.
  return metric != nullptr ? metric(index, static_cast<UINT>(dpi)) : GetSystemMetrics(index);
}

LOGFONTW MessageFontForDpi(int dpi) {
  static const auto parameters = User32<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // The per-DPI metrics are tried first, then the system ones.
  if (parameters == nullptr ||
      !parameters(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, static_cast<UINT>(dpi))) {
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
      // If both fail, a zeroed font with only its face name set is returned; MakeFont sets the
      // height and weight itself.
      metrics.lfMessageFont = LOGFONTW{};
      lstrcpyW(metrics.lfMessageFont.lfFaceName, L"Segoe UI");
    }
  }
  return metrics.lfMessageFont;
}

}  // namespace kavri::win32
