// The fonts of the converter's windows on Windows: 8 point "MS Sans Serif"
// (11 pixels, the layout is in pixels of it and not scaled), plain and bold,
// asked for with the Cyrillic character set so that the system's font mapper
// gives one that has the window's letters. They live as long as the program.
#pragma once

#include <windows.h>

namespace kavri::win32 {

HFONT WindowFont(bool bold = false);

}  // namespace kavri::win32
