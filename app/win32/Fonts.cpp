#include "Fonts.h"

namespace kavri::win32 {
namespace {

HFONT MakeFont(bool bold) {
  return CreateFontW(-11, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                     L"MS Sans Serif");
}

}  // namespace

HFONT WindowFont(bool bold) {
  static const HFONT plain = MakeFont(false);
  static const HFONT heavy = MakeFont(true);
  return bold ? heavy : plain;
}

}  // namespace kavri::win32
