#include "WindowLayout.h"

#include <algorithm>
#include <iterator>

namespace kavri {
namespace {

using C = TControl;
using K = TItemKind;

// The lists' group box lies at 8, 296: its controls' places are moved by it.
constexpr int kGroupLeft = 8;
constexpr int kGroupTop = 296;

// Each label comes right before the control its Alt letter focuses. The
// letters are digits where the label has one, so that they work with every
// keyboard layout.
constexpr TLayoutItem kLayout[] = {
    {"Memo", K::ikMemo, C::ctMemo, nullptr, {8, 8, 337, 113}, false},
    {"lbFrom", K::ikLabel, std::nullopt, "Каталог программы Kavri v&2.x", {8, 136, 264, 13}, true},
    {"pathFrom", K::ikPathField, C::ctPathFrom, "", {24, 154, 233, 21}, false},
    {"bFrom", K::ikButton, C::ctFrom, "Выбрать", {264, 152, 83, 25}, true},
    {"lbImg1", K::ikLabel, std::nullopt, "Каталог для сохранения &изображений", {8, 184, 230, 13}, true},
    {"lbImg2", K::ikLabel, std::nullopt, "из программы Kavri v2.x", {8, 200, 230, 13}, true},
    {"pathImg", K::ikPathField, C::ctPathImg, "", {24, 218, 233, 21}, false},
    {"bImg", K::ikButton, C::ctImg, "Выбрать", {262, 216, 83, 25}, true},
    {"lbTo", K::ikLabel, std::nullopt, "Каталог программы Kavri v&3.x", {8, 248, 264, 13}, true},
    {"pathTo", K::ikPathField, C::ctPathTo, "", {24, 266, 233, 21}, false},
    {"bTo", K::ikButton, C::ctTo, "Выбрать", {262, 264, 83, 25}, true},
    // The caption's width is that of its text in the window's font.
    {"lbLists", K::ikGroupCaption, std::nullopt, " Копировать &списки ", {kGroupLeft + 8, kGroupTop, 0, 13}, true},
    {"gbLists", K::ikGroupBox, std::nullopt, "", {kGroupLeft, kGroupTop, 337, 105}, true},
    {"chbFrom", K::ikCheckBox, C::ctListFrom, "Источник поступления", {kGroupLeft + 16, kGroupTop + 24, 158, 17}, true},
    {"chbForma", K::ikCheckBox, C::ctListForma, "Форма поступления", {kGroupLeft + 16, kGroupTop + 40, 144, 17}, true},
    {"chbKol", K::ikCheckBox, C::ctListKol, "Коллекция", {kGroupLeft + 200, kGroupTop + 24, 87, 17}, true},
    {"bCheck", K::ikButton, C::ctCheck, "Выбрать все", {kGroupLeft + 14, kGroupTop + 64, 99, 25}, true},
    {"bUncheck", K::ikButton, C::ctUncheck, "Сбросить все", {kGroupLeft + 126, kGroupTop + 64, 99, 25}, true},
    {"bCheckRun", K::ikButton, C::ctCheckRun, "Проверить", {24, 416, 95, 25}, true},
    {"bOK", K::ikButton, C::ctOK, "OK", {126, 416, 83, 25}, true},
    {"bCancel", K::ikButton, C::ctCancel, "Отмена / Выход", {224, 416, 121, 25}, true},
    // The log leaves room below it for the button that opens its file's folder.
    {"mmDone", K::ikLog, C::ctLog, "", {360, 8, 241, 401}, false},
    {"bLogFolder", K::ikButton, C::ctLogFolder, "Открыть папку журнала", {360, 416, 241, 25}, true},
    {"Bevel1", K::ikBevel, std::nullopt, "", {352, 0, 2, 449}, false},
};

}  // namespace

std::span<const TLayoutItem> WindowLayout() { return kLayout; }

const TLayoutItem* LayoutItemOf(TControl control) {
  const auto found =
      std::find_if(std::begin(kLayout), std::end(kLayout), [control](const TLayoutItem& item) { return item.control == control; });
  return found == std::end(kLayout) ? nullptr : &*found;
}

int ScaleForDpi(int pixels, int dpi) {
  // Half a pixel rounds away from zero, as the system's MulDiv does.
  const long long scaled = static_cast<long long>(pixels) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + kDesignDpi / 2) / kDesignDpi : (scaled - kDesignDpi / 2) / kDesignDpi);
}

TPlace ScaleForDpi(const TPlace& place, int dpi) {
  const int left = ScaleForDpi(place.left, dpi);
  const int top = ScaleForDpi(place.top, dpi);
  return {left, top, ScaleForDpi(place.right(), dpi) - left, ScaleForDpi(place.bottom(), dpi) - top};
}

int WindowFontHeight(int dpi) {
  // Points are 1/72 inch.
  return -((kWindowFontPoints * dpi + 36) / 72);
}

}  // namespace kavri
