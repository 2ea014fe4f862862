// The converter's window as a table, and how its places and its text follow
// the display's scaling: at 100%, 125% and 150% (96, 120 and 144 DPI) the
// window keeps its proportions, controls that meet still meet, and nothing
// leaves its group box or the window.
#include "WindowLayout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace kavri {

// How a place shows in a failure: found beside TPlace.
std::ostream& operator<<(std::ostream& out, const TPlace& p) {
  return out << p.left << "," << p.top << " " << p.width << "x" << p.height;
}

namespace test {
namespace {

using C = TControl;

bool Inside(const TPlace& inner, const TPlace& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right() <= outer.right() &&
         inner.bottom() <= outer.bottom();
}

const TLayoutItem& Named(const char* name) {
  for (const TLayoutItem& item : WindowLayout())
    if (std::string(item.name) == name) return item;
  throw std::runtime_error(std::string("no ") + name);
}

TEST(WindowLayoutTest, PlacesAndFontFollowTheDpi) {
  const struct {
    int dpi;
    TPlace client;
    TPlace bFrom;   // 264, 152, 83 x 25 at 96 DPI
    TPlace mmDone;  // 360, 8, 241 x 401
    int fontHeight;
  } cases[] = {
      {96, {0, 0, 609, 449}, {264, 152, 83, 25}, {360, 8, 241, 401}, -11},
      {120, {0, 0, 761, 561}, {330, 190, 104, 31}, {450, 10, 301, 501}, -13},
      {144, {0, 0, 914, 674}, {396, 228, 125, 38}, {540, 12, 362, 602}, -16},
      {192, {0, 0, 1218, 898}, {528, 304, 166, 50}, {720, 16, 482, 802}, -21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    EXPECT_EQ(ScaleForDpi(kClientArea, c.dpi), c.client);
    EXPECT_EQ(ScaleForDpi(LayoutItemOf(C::ctFrom)->place, c.dpi), c.bFrom);
    EXPECT_EQ(ScaleForDpi(LayoutItemOf(C::ctLog)->place, c.dpi), c.mmDone);
    EXPECT_EQ(WindowFontHeight(c.dpi), c.fontHeight);
  }
  EXPECT_EQ(ScaleForDpi(-3, 144), -5) << "half a pixel rounds away from zero";
}

TEST(WindowLayoutTest, EveryDpiKeepsWhatMeetsAndWhatLiesInside) {
  const TPlace group = Named("gbLists").place;
  for (int dpi : {96, 120, 144, 168, 192}) {
    SCOPED_TRACE(dpi);
    const TPlace client = ScaleForDpi(kClientArea, dpi);
    for (const TLayoutItem& a : WindowLayout()) {
      const TPlace placeA = ScaleForDpi(a.place, dpi);
      EXPECT_TRUE(Inside(placeA, client)) << a.name << " " << placeA;
      if (Inside(a.place, group) && a.kind != TItemKind::ikGroupBox && a.kind != TItemKind::ikGroupCaption) {
        EXPECT_TRUE(Inside(placeA, ScaleForDpi(group, dpi))) << a.name;
      }
      for (const TLayoutItem& b : WindowLayout()) {
        const TPlace placeB = ScaleForDpi(b.place, dpi);
        // Edges that meet at 96 DPI (the bevel's and the log's, ...) meet
        // at every DPI: no gap, no overlap.
        if (a.place.right() == b.place.left) {
          EXPECT_EQ(placeA.right(), placeB.left) << a.name << " " << b.name;
        }
        if (a.place.bottom() == b.place.top) {
          EXPECT_EQ(placeA.bottom(), placeB.top) << a.name << " " << b.name;
        }
      }
    }
  }
}

TEST(WindowLayoutTest, TableHoldsEveryControlInTheTabOrderWithDistinctAltLetters) {
  std::vector<C> order;
  std::set<std::wstring> letters;
  const auto layout = WindowLayout();
  for (size_t i = 0; i < layout.size(); ++i) {
    const TLayoutItem& item = layout[i];
    if (item.control) order.push_back(*item.control);
    const std::string text = item.text ? item.text : "";
    const size_t amp = text.find('&');
    if (amp == std::string::npos) continue;
    // The Alt letter of a label focuses the control after it: an input.
    ASSERT_LT(i + 1, layout.size());
    EXPECT_TRUE(item.kind == TItemKind::ikLabel || item.kind == TItemKind::ikGroupCaption) << item.name;
    // The letter, as one UTF-8 character, upper-cased where it is Latin or a digit.
    const size_t length = (static_cast<unsigned char>(text[amp + 1]) < 0x80) ? 1 : 2;
    const std::string letter = text.substr(amp + 1, length);
    EXPECT_TRUE(letters.insert(std::wstring(letter.begin(), letter.end())).second) << "twice: " << letter;
  }
  EXPECT_EQ(letters.size(), 4u) << "the three folders' labels and the lists' caption";
  EXPECT_EQ(order, (std::vector<C>{C::ctMemo, C::ctPathFrom, C::ctFrom, C::ctPathImg, C::ctImg, C::ctPathTo, C::ctTo,
                                   C::ctListFrom, C::ctListForma, C::ctListKol, C::ctCheck, C::ctUncheck, C::ctCheckRun,
                                   C::ctOK, C::ctCancel, C::ctLog, C::ctLogFolder}));
  EXPECT_EQ(LayoutItemOf(C::ctOK)->place, (TPlace{126, 416, 83, 25}));
  EXPECT_EQ(std::string(Named("lbImg1").text), "Каталог для сохранения &изображений");
}

}  // namespace
}  // namespace test
}  // namespace kavri
