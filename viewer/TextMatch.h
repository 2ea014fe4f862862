// Matching and replacing a field's text for find and for find-and-replace,
// in the table's code page (1251), ignoring case by the code page's own
// upper-casing when asked (so "ё" finds "Ё").
#pragma once

#include <string>
#include <string_view>

namespace kerba {
class TField;
class TKerbaDataset;
}  // namespace kerba

namespace kerbaview {

enum class TMatchMode { mmWhole, mmPrefix, mmContains };

// Whether text matches wanted: equals it, begins with it, or contains it. An
// empty wanted text matches only an empty text as a whole, and every text
// as a beginning or a part.
bool TextMatches(std::string_view text, std::string_view wanted, TMatchMode mode, bool caseInsensitive);

// Replaces every occurrence of find in text (left to right, never inside a
// replacement) and returns how many; an empty find replaces nothing. With
// mmWhole only a text that equals find as a whole is replaced.
int ReplaceText(std::string& text, std::string_view find, std::string_view replacement, TMatchMode mode,
                bool caseInsensitive);

// The first view row after fromRow whose value of field, as an export shows
// it (ExportText: a Memo's whole text, Да/Нет), matches wanted; -1 when none.
// Reads through the view: the dataset does not move. REQUIRES: the dataset
// is active and field is one of its fields.
int FindInView(kerba::TKerbaDataset& dataset, kerba::TField* field, std::string_view wanted, TMatchMode mode,
               bool caseInsensitive, int fromRow);

}  // namespace kerbaview
