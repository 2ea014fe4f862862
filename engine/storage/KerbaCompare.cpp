/*
 * Implements the engine's comparison rules. It resolves ";"-separated key names into field lists,
 * compares texts three-way (by length or up to a zero byte) and compares slots by field kind.
 * CompareKeys walks its keys in order and returns the first nonzero CompareFieldValues result.
 * That call sends numbers to ThreeWay and all text kinds to CompareTexts. BLOB, Graphic and
 * Unknown fields always compare equal.
 */
#include "storage/KerbaCompare.h"

#include <algorithm>
#include <cstring>

#include "platform/Cp1251.h"
#include "storage/KerbaCursor.h"

namespace kerba {

namespace {

template <typename T>
int ThreeWay(T a, T b) {
  // Yields -1, 0 or 1 without subtracting, so wide values cannot overflow the int result.
  return (a > b) - (a < b);
}

int LengthOrder(size_t la, size_t lb) { return ThreeWay(la, lb); }

// Characters up to code 32 count as blanks at both ends; a piece made only of them becomes empty.
std::string_view TrimControls(std::string_view piece) {
  size_t first = 0;
  size_t last = piece.size();
  while (first < last && static_cast<unsigned char>(piece[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(piece[last - 1]) <= 32) --last;
  return piece.substr(first, last - first);
}

// Splits names at ";" (a trailing ";" gives no further piece) and hands each
// trimmed piece to visit.
template <typename Visit>
void ForEachName(std::string_view names, Visit visit) {
  size_t start = 0;
  // For "a;;b;" the pieces visited are "a", "" and "b". An empty piece between semicolons is still
  // visited, while the final ";" moves start to the end and stops the loop.
  while (start < names.size()) {
    size_t stop = names.find(';', start);
    if (stop == std::string_view::npos) stop = names.size();
    visit(TrimControls(names.substr(start, stop - start)));
    start = stop + 1;
  }
}

void AppendKeyField(TKerbaField* field, KeyFieldList& list) {
  // A name that resolves to nothing and any BLOB-kind field are skipped silently, so the list may
  // hold fewer fields than there are names.
  if (field != nullptr && !IsBlobKind(field->Kind)) list.push_back(field);
}

// The length of a Memo value up to its first zero byte.
size_t MemoTextLength(const uint8_t* bytes, int32_t length) {
  // A Memo may hold a zero byte before its stored length ends; the compared text stops at that
  // byte.
  const void* zero = std::memchr(bytes, 0, static_cast<size_t>(length));
  return zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes)
              : static_cast<size_t>(length);
}

}  // namespace

void ResolveFieldList(const TKerbaCursor& store, std::string_view names, KeyFieldList& list) {
  ForEachName(names, [&](std::string_view name) { AppendKeyField(store.FindField(name), list); });
}

void ResolveFieldList(const TKerbaFieldList& fields, std::string_view names, KeyFieldList& list) {
  ForEachName(names, [&](std::string_view name) {
    for (const auto& field : fields) {
      // The first field whose name matches without regard to case wins; later fields of the same
      // name are not looked at.
      if (SameText(field->Name, name)) {
        AppendKeyField(field.get(), list);
        return;
      }
    }
  });
}

int CompareTexts(const char* a, size_t la, const char* b, size_t lb, bool caseInsensitive) {
  // An empty side decides by length alone, so empty orders before any non-empty text and two
  // empties are equal. Neither pointer is read in that case.
  if (la == 0 || lb == 0) return LengthOrder(la, lb);
  // Only the common prefix of n bytes is compared. When it matches, the shorter text orders first,
  // e.g. "ab" before "abc".
  const size_t n = la < lb ? la : lb;
  int result;
  if (caseInsensitive) {
    result = CompareTextIgnoreCase(a, n, b, n);
  } else {
    result = 0;
    // memcmp only tells whether the prefixes differ. The loop then finds the first differing byte,
    // which lies within n, and returns the unsigned difference of the two bytes.
    if (std::memcmp(a, b, n) != 0) {
      size_t i = 0;
      while (a[i] == b[i]) ++i;
      result = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
    }
  }
  if (result != 0) return result;
  return LengthOrder(la, lb);
}

int CompareTexts(const char* a, const char* b, bool caseInsensitive) {
  // Case-sensitive, equal texts (what a found key is) take one pass instead
  // of measuring both first; unequal ones give what the lengths would: the
  // difference of the first differing bytes, or the order of the lengths
  // where one text ends there.
  if (!caseInsensitive && a != nullptr && b != nullptr) {
    if (std::strcmp(a, b) == 0) return 0;
    size_t i = 0;
    while (a[i] == b[i]) ++i;
    // One text ended at i, so it is a prefix of the other and orders first.
    if (a[i] == 0 || b[i] == 0) return a[i] == 0 ? -1 : 1;
    return static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
  }
  // Case-insensitive comparisons and null pointers are measured and decided by the length form.
  return CompareTexts(a, SafeTextLength(a), b, SafeTextLength(b), caseInsensitive);
}

int CompareFieldValues(const uint8_t* slotA, const uint8_t* slotB, const TKerbaField& field,
                       bool caseInsensitive) {
  switch (field.Kind) {
    case TKerbaFieldKind::SmallInt:
      return ThreeWay(LoadSlot<int16_t>(slotA), LoadSlot<int16_t>(slotB));
    case TKerbaFieldKind::Integer:
    case TKerbaFieldKind::Date:
    case TKerbaFieldKind::Time:
    case TKerbaFieldKind::AutoInc:
      return ThreeWay(LoadSlot<int32_t>(slotA), LoadSlot<int32_t>(slotB));
    case TKerbaFieldKind::Int64:
      return ThreeWay(LoadSlot<int64_t>(slotA), LoadSlot<int64_t>(slotB));
    case TKerbaFieldKind::Double:
    case TKerbaFieldKind::Currency:
    case TKerbaFieldKind::DateTime:
      return ThreeWay(LoadSlot<double>(slotA), LoadSlot<double>(slotB));
    case TKerbaFieldKind::Boolean: {
      const bool a = LoadSlot<int16_t>(slotA) != 0;
      const bool b = LoadSlot<int16_t>(slotB) != 0;
      if (a == b) return 0;
      return a ? -1 : 1;  // true orders before false
    }
    case TKerbaFieldKind::SmallStr: {
      const size_t la = SmallStrLength(slotA, field);
      const size_t lb = SmallStrLength(slotB, field);
      // Right-justified texts (numbers kept as text) order by length first.
      if (field.Alignment == 1 && la != lb) return LengthOrder(la, lb);
      return CompareTexts(reinterpret_cast<const char*>(slotA), la,
                          reinterpret_cast<const char*>(slotB), lb, caseInsensitive);
    }
    case TKerbaFieldKind::String: {
      const auto* a = reinterpret_cast<const char*>(SlotPointer(slotA));
      const auto* b = reinterpret_cast<const char*>(SlotPointer(slotB));
      // A null pointer orders before a set one; two nulls are equal.
      if (a == nullptr || b == nullptr) return ThreeWay(a != nullptr, b != nullptr);
      return CompareTexts(a, b, caseInsensitive);
    }
    case TKerbaFieldKind::Memo:
    case TKerbaFieldKind::FmtMemo: {
      const uint8_t* a = SlotPointer(slotA);
      const uint8_t* b = SlotPointer(slotB);
      if (a == nullptr || b == nullptr) return ThreeWay(a != nullptr, b != nullptr);
      const int32_t la = SlotBlobLength(slotA);
      const int32_t lb = SlotBlobLength(slotB);
      // A length that is not positive on either side decides by the lengths alone.
      if (la <= 0 || lb <= 0) return ThreeWay(la, lb);
      return CompareTexts(reinterpret_cast<const char*>(a), MemoTextLength(a, la),
                          reinterpret_cast<const char*>(b), MemoTextLength(b, lb), caseInsensitive);
    }
    case TKerbaFieldKind::Unknown:
    case TKerbaFieldKind::BLOB:
    case TKerbaFieldKind::Graphic:
      break;
  }
  return 0;
}

int CompareKeys(const uint8_t* a, const uint8_t* b, const KeyFieldList& keys, int count) {
  if (a == nullptr || b == nullptr) return ThreeWay(a != nullptr, b != nullptr);
  // A count larger than the list is cut to its size; for example, count 5 over 3 keys compares 3
  // fields.
  const size_t n = count < 0 ? keys.size() : std::min(static_cast<size_t>(count), keys.size());
  for (size_t i = 0; i < n; ++i) {
    const TKerbaField& field = *keys[i];
    // Each field is read at its own offset in both images, always case-sensitive.
    const int r = CompareFieldValues(a + field.Offset, b + field.Offset, field, false);
    if (r != 0) return r;
  }
  return 0;
}

}  // namespace kerba
