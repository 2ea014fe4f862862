// The converter's main window fmMain as a table: every control with its kind,
// text and place, in the order of creation (the tab order), and how the
// places and the text's height follow the display's scaling.
//
// The places are the window's description in pixels at 96 DPI (100%); a view
// on a display of another DPI draws every place and the font through
// ScaleForDpi and WindowFontHeight, so the window keeps its proportions and
// its text stays sharp instead of being stretched as a bitmap. A view makes
// its controls from this table, so that a control added here appears in
// every view in its place and in its turn of the tab order.
#pragma once

#include <optional>
#include <span>

#include "MainWindowView.h"

namespace kavri {

// A rectangle in a window's client area: left, top, width, height.
struct TPlace {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
  bool operator==(const TPlace&) const = default;
};

enum class TItemKind {
  ikLabel,         // a one-line label
  ikGroupCaption,  // the caption of the lists' group box, drawn over its top edge
  ikGroupBox,
  ikPathField,     // a read-only one-line edit with a folder's path
  ikButton,
  ikCheckBox,
  ikMemo,          // the fixed description
  ikLog,           // the run's log
  ikBevel,         // the vertical line between the inputs and the log
};

struct TLayoutItem {
  const char* name;  // as the window's description names it ("lbFrom")
  TItemKind kind;
  std::optional<TControl> control;  // the model's name for it, where it has one
  // UTF-8; in a label "&" marks the letter that, with Alt, moves the focus to
  // the control after the label ("&&" is an ampersand).
  const char* text;
  TPlace place;  // at 96 DPI; inside the group box already moved by its place
  bool bold;
};

// The DPI the window's description is measured in (100%).
constexpr int kDesignDpi = 96;
// The window's client area at kDesignDpi.
constexpr TPlace kClientArea{0, 0, 609, 449};
// The window's text: 8 points (11 pixels at 96 DPI) in the system's message
// font (Segoe UI), the size the controls' boxes are measured for.
constexpr int kWindowFontPoints = 8;

// Every control in the order of creation, which is the tab order.
std::span<const TLayoutItem> WindowLayout();
// The item of a control of the model's; nullptr when the table has none.
const TLayoutItem* LayoutItemOf(TControl control);

// A length of kDesignDpi pixels in pixels at dpi, rounded to the nearest.
int ScaleForDpi(int pixels, int dpi);
// A place at dpi. Its edges are scaled, not its size, so that controls whose
// edges meet at 96 DPI still meet at every other DPI.
TPlace ScaleForDpi(const TPlace& place, int dpi);
// The window font's height at dpi as fonts take it: negative, the height of
// the characters without their leading (-11 at 96 DPI, -16 at 144).
int WindowFontHeight(int dpi);

}  // namespace kavri
