// The fonts of the converter's windows on Windows: the system's message font
// (Segoe UI on Windows 10 and 11) at the window's 8 points, scaled to the
// DPI of the window that shows it, plain and bold, asked for with the
// Cyrillic character set so that the font mapper gives one with the
// window's letters. Made once for each DPI and kept for the program's life
// (a program meets a few DPIs at most).
#pragma once

#include <windows.h>

namespace kavri::win32 {

HFONT WindowFont(int dpi, bool bold = false);

}  // namespace kavri::win32
