// The display scaling a window is drawn at. The programs are per-monitor
// aware (their manifest says so): Windows tells each window its monitor's
// DPI and the window scales itself, also when it moves to a monitor of
// another scaling (WM_DPICHANGED). The calls that take a DPI exist from
// Windows 10 version 1607 on; before it the system's DPI is used.
#pragma once

#include <windows.h>

namespace kavri::win32 {

// The DPI the window is drawn at (96 at 100%).
int WindowDpi(HWND window);
// The window's outer size for a client area of width x height at dpi.
SIZE WindowSizeForClient(int width, int height, DWORD style, DWORD exStyle, int dpi);
// A system metric (SM_CXVSCROLL, ...) at dpi.
int SystemMetricForDpi(int index, int dpi);
// The system's message font (Segoe UI on Windows 10 and 11) at dpi.
LOGFONTW MessageFontForDpi(int dpi);

}  // namespace kavri::win32
