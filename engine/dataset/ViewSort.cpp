#include "dataset/ViewSort.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kerba {

namespace {

constexpr uint64_t kTopBit = uint64_t{1} << 63;

// The first (up to) eight bytes of a text as a big-endian number, zero-padded:
// texts hold no zero bytes, so numbers order as the texts' first eight bytes.
uint64_t TextPrefix(const uint8_t* text, size_t length) {
  uint8_t bytes[8] = {};
  std::memcpy(bytes, text, std::min<size_t>(length, 8));
  uint64_t value;
  std::memcpy(&value, bytes, 8);
  return __builtin_bswap64(value);
}

// A number that orders as the field's values do under case-sensitive
// comparison: a smaller number means a smaller value, an equal number says
// nothing. Kinds without such a number get 0 and are compared in full.
uint64_t ValuePrefix(const uint8_t* data, const TKerbaField& field) {
  const uint8_t* slot = data + field.Offset;
  switch (field.Kind) {
    case TKerbaFieldKind::SmallInt:
      return static_cast<uint64_t>(int64_t{LoadSlot<int16_t>(slot)}) ^ kTopBit;
    case TKerbaFieldKind::Integer:
    case TKerbaFieldKind::Date:
    case TKerbaFieldKind::Time:
    case TKerbaFieldKind::AutoInc:
      return static_cast<uint64_t>(int64_t{LoadSlot<int32_t>(slot)}) ^ kTopBit;
    case TKerbaFieldKind::Int64:
      return static_cast<uint64_t>(LoadSlot<int64_t>(slot)) ^ kTopBit;
    case TKerbaFieldKind::Boolean:
      return LoadSlot<int16_t>(slot) != 0 ? 0 : 1;  // true orders first
    case TKerbaFieldKind::SmallStr: {
      const size_t length = SmallStrLength(slot, field);
      // Right-justified texts order by their length first (at most 35, six bits).
      if (field.Alignment == 1) return (uint64_t{length} << 58) | (TextPrefix(slot, length) >> 6);
      return TextPrefix(slot, length);
    }
    case TKerbaFieldKind::String: {
      const uint8_t* text = SlotPointer(slot);
      // No text orders before every text, the empty one included.
      if (text == nullptr) return 0;
      return kTopBit | (TextPrefix(text, SafeTextLength(text)) >> 1);
    }
    default:
      return 0;
  }
}

struct TSortEntry {
  uint64_t Prefix;
  TKerbaRecord* Record;
};

struct TEntryOrder {
  const KeyFieldList& keys;
  bool descending;

  // x is the entry being placed, y the pivot; the signs are those of SortByKeys.
  int operator()(const TSortEntry& x, const TSortEntry& y) const {
    if (x.Prefix != y.Prefix) {
      const int r = x.Prefix < y.Prefix ? -1 : 1;
      return descending ? -r : r;
    }
    // The pivot meets itself once in every partition.
    if (x.Record == y.Record) return 0;
    for (const TKerbaField* field : keys) {
      int r = CompareFieldValues(x.Record->Data + field->Offset, y.Record->Data + field->Offset, *field, false);
      if (descending) r = -r;
      if (r != 0) return r;
    }
    return 0;
  }
};

// The engine's quicksort, step for step as SortByKeys runs it.
void QuickSort(std::vector<TSortEntry>& items, const TEntryOrder& compare) {
  std::vector<std::pair<ptrdiff_t, ptrdiff_t>> pending;
  pending.emplace_back(0, static_cast<ptrdiff_t>(items.size()) - 1);
  TSortEntry* at = items.data();
  while (!pending.empty()) {
    auto [left, right] = pending.back();
    pending.pop_back();
    ptrdiff_t i;
    do {
      i = left;
      ptrdiff_t j = right;
      const TSortEntry pivot = at[(left + right) / 2];
      do {
        while (compare(at[i], pivot) < 0) ++i;
        while (compare(at[j], pivot) > 0) --j;
        if (i <= j) {
          std::swap(at[i], at[j]);
          ++i;
          --j;
        }
      } while (i <= j);
      if (left < j) {
        if (i < right) pending.emplace_back(i, right);
        pending.emplace_back(left, j);
        break;
      }
      left = i;
    } while (i < right);
  }
}

}  // namespace

void SortViewByKeys(std::vector<TKerbaRecord*>& view, const KeyFieldList& keys, bool caseInsensitive,
                    bool descending) {
  if (view.size() < 2 || keys.empty()) return;
  // The case-insensitive collation has no order-keeping number; records that
  // are not live compare by their own rule. Both take the plain sort.
  bool plain = caseInsensitive;
  std::vector<TSortEntry> entries;
  if (!plain) {
    entries.resize(view.size());
    for (size_t i = 0; i < view.size() && !plain; ++i) {
      TKerbaRecord* record = view[i];
      if (!IsLiveState(record->State) || record->Data == nullptr) {
        plain = true;
        break;
      }
      entries[i] = TSortEntry{ValuePrefix(record->Data, *keys.front()), record};
    }
  }
  if (plain) {
    SortByKeys(view, keys, caseInsensitive, descending);
    return;
  }
  QuickSort(entries, TEntryOrder{keys, descending});
  for (size_t i = 0; i < view.size(); ++i) view[i] = entries[i].Record;
}

}  // namespace kerba
