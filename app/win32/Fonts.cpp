/*
 * Makes the window's regular and bold fonts from the system message font at a given DPI and caches
 * each one by DPI and weight for the rest of the process.
 */
#include "Fonts.h"

#include <map>
#include <utility>

#include "Dpi.h"
#include "WindowLayout.h"

namespace kavri::win32 {
namespace {

HFONT MakeFont(int dpi, bool bold) {
  LOGFONTW font = MessageFontForDpi(dpi);
  // Only the face and the remaining attributes come from the system font; the height comes from
  // WindowFontHeight.
  font.lfHeight = WindowFontHeight(dpi);
  font.lfWidth = 0;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = font.lfUnderline = font.lfStrikeOut = FALSE;
  font.lfCharSet = RUSSIAN_CHARSET;
  return CreateFontIndirectW(&font);
}

}  // namespace

HFONT WindowFont(int dpi, bool bold) {
  // One thread makes windows: the cache needs no lock.
  static std::map<std::pair<int, bool>, HFONT> fonts;
  // operator[] inserts nullptr for a new key. A failed creation also leaves nullptr, so it is
  // tried again on the next call.
  HFONT& font = fonts[{dpi, bold}];
  if (font == nullptr) font = MakeFont(dpi, bold);
  return font;
}

}  // namespace kavri::win32
