/*
 * Implements find and replace over single-byte text in code page 1251. Case is ignored by
 * upper-casing both sides with kerba::UpperCase. The comparisons use the folded copies, while
 * ReplaceText builds its output from the original bytes. FindInView walks the view rows from just
 * after fromRow, turns each value into text with ExportText, and stops at the first match.
 */
#include "TextMatch.h"

#include <algorithm>

#include "ViewExport.h"
#include "dataset/KerbaDataset.h"
#include "platform/Cp1251.h"

namespace kerbaview {

namespace {

std::string Folded(std::string_view text, bool caseInsensitive) {
  return caseInsensitive ? kerba::UpperCase(text) : std::string(text);
}

}  // namespace

bool TextMatches(std::string_view text, std::string_view wanted, TMatchMode mode, bool caseInsensitive) {
  const std::string t = Folded(text, caseInsensitive);
  const std::string w = Folded(wanted, caseInsensitive);
  switch (mode) {
    case TMatchMode::mmWhole: return t == w;
    // compare(0, w.size(), w) uses at most t's length, so a t shorter than w never matches, and an
    // empty w always matches.
    case TMatchMode::mmPrefix: return t.compare(0, w.size(), w) == 0;
    case TMatchMode::mmContains: return t.find(w) != std::string::npos;
  }
  return false;
}

int ReplaceText(std::string& text, std::string_view find, std::string_view replacement, TMatchMode mode,
                bool caseInsensitive) {
  if (find.empty()) return 0;
  const std::string t = Folded(text, caseInsensitive);
  const std::string f = Folded(find, caseInsensitive);
  if (mode == TMatchMode::mmWhole) {
    if (t != f) return 0;
    text = std::string(replacement);
    return 1;
  }
  if (mode == TMatchMode::mmPrefix) {
    if (t.compare(0, f.size(), f) != 0) return 0;
    // The prefix's length comes from the folded find: text "Abcd", find "ab", replacement "X",
    // case ignored, gives "Xcd".
    text = std::string(replacement) + text.substr(f.size());
    return 1;
  }
  // Upper-casing keeps every character's place, so positions found in the
  // folded text are the original's.
  std::string out;
  int count = 0;
  size_t from = 0;
  // from moves past each match, so matches never overlap: text "aaa" with find "aa" and
  // replacement "X" is replaced once at 0, the search from 2 finds nothing, and the result is "Xa"
  // with count 1.
  for (size_t at = t.find(f); at != std::string::npos; at = t.find(f, from)) {
    out.append(text, from, at - from);
    out += replacement;
    from = at + f.size();
    ++count;
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
  return count;
}

int FindInView(kerba::TKerbaDataset& dataset, kerba::TField* field, std::string_view wanted, TMatchMode mode,
               bool caseInsensitive, int fromRow) {
  // wanted is folded once here. Each row's text is folded in the loop, and TextMatches gets
  // caseInsensitive false, so neither side is folded a second time.
  const std::string w = Folded(wanted, caseInsensitive);
  const int count = dataset.ViewCount();
  // A fromRow of -1 starts at the first row, and any lower value is clamped to 0; a fromRow at or
  // past the last row returns -1.
  for (int row = std::max(fromRow + 1, 0); row < count; ++row)
    if (TextMatches(Folded(ExportText(dataset, row, field), caseInsensitive), w, mode, false)) return row;
  return -1;
}

}  // namespace kerbaview
