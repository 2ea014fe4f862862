// Sorting records by key fields: the engine's one quicksort.
//
// The store sorts with it before a sorted save and to find the last AutoInc
// value; a dataset sorts its view with it. The order it leaves, equal keys
// included, is the order that searches and sorted saves rely on, so there is
// only this one algorithm, run in one of two ways that give the same result:
//
//   - plain: records compared field by field, with the rule for records that
//     are not live (the case-insensitive collation and lists that hold
//     deleted records or tombstones always take this way);
//   - by prefix: each record's first key value is first turned into a 64-bit
//     number that orders the same way, and the sort compares those numbers,
//     held side by side in one array, looking into the records only when two
//     of them are equal. On large lists most comparisons then never touch the
//     records' memory.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "storage/KerbaCompare.h"

namespace kerba {

namespace {

// The engine's quicksort over items. compare(x, pivot) gives the sign of the
// item being placed against the pivot. The ranges wait on an explicit stack
// instead of recursion and are taken in the order the recursive form takes
// them, so equal keys end where they always did.
template <typename T, typename Order>
void QuickSort(std::span<T> items, const Order& compare) {
  if (items.size() < 2) return;
  T* at = items.data();
  std::vector<std::pair<ptrdiff_t, ptrdiff_t>> pending;
  pending.emplace_back(0, static_cast<ptrdiff_t>(items.size()) - 1);
  while (!pending.empty()) {
    auto [left, right] = pending.back();
    pending.pop_back();
    ptrdiff_t i;
    do {
      i = left;
      ptrdiff_t j = right;
      const T pivot = at[(left + right) / 2];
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
        // Sort left..j first, then go on with i..right.
        if (i < right) pending.emplace_back(i, right);
        pending.emplace_back(left, j);
        break;
      }
      left = i;
    } while (i < right);
  }
}

// Three-way comparison of two records' key values, each field's result turned
// round when descending.
int CompareRecordKeys(const uint8_t* a, const uint8_t* b, const KeyFieldList& keys, bool caseInsensitive,
                      bool descending) {
  for (const TKerbaField* field : keys) {
    const int r = CompareFieldValues(a + field->Offset, b + field->Offset, *field, caseInsensitive);
    if (r != 0) return descending ? -r : r;
  }
  return 0;
}

// ---- Plain ----------------------------------------------------------------------

struct TRecordOrder {
  const KeyFieldList& keys;
  bool caseInsensitive;
  bool descending;

  // x is the record being placed, y the pivot. A record that is not live (or
  // has no values) stays where the partition finds it.
  int operator()(const TKerbaRecord* x, const TKerbaRecord* y) const {
    if (!IsLiveState(x->State)) return 0;
    if (x->Data == nullptr) return 0;
    if (y->Data == nullptr) return -1;  // a tombstone as pivot: live records go before it
    return CompareRecordKeys(x->Data, y->Data, keys, caseInsensitive, descending);
  }
};

// ---- By prefix ------------------------------------------------------------------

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

}  // namespace

// Kinds without a prefix get 0 and are compared in full.
uint64_t KeyPrefix(const uint8_t* data, const TKerbaField& field) {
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
      // Right-justified texts order by their length first. A file may declare
      // sizes up to 200, so the length (at most the slot width, 201) takes the
      // top byte whole.
      if (field.Alignment == 1) return (uint64_t{length} << 56) | (TextPrefix(slot, length) >> 8);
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

bool HasKeyPrefix(const TKerbaField& field) {
  switch (field.Kind) {
    case TKerbaFieldKind::SmallStr:
    case TKerbaFieldKind::String:
      return true;
    default:
      return KeyPrefixIsValue(field.Kind);
  }
}

bool KeyPrefixIsValue(TKerbaFieldKind kind) {
  const TOrderNumber number = OrderNumberOf(kind);
  return number == TOrderNumber::Int32 || number == TOrderNumber::Int64;
}

TOrderNumber OrderNumberOf(TKerbaFieldKind kind) {
  switch (kind) {
    case TKerbaFieldKind::SmallInt:
    case TKerbaFieldKind::Integer:
    case TKerbaFieldKind::Date:
    case TKerbaFieldKind::Time:
    case TKerbaFieldKind::AutoInc:
    case TKerbaFieldKind::Boolean:
      return TOrderNumber::Int32;
    case TKerbaFieldKind::Int64:
      return TOrderNumber::Int64;
    case TKerbaFieldKind::Double:
    case TKerbaFieldKind::Currency:
    case TKerbaFieldKind::DateTime:
      return TOrderNumber::Double;
    default:
      return TOrderNumber::None;
  }
}

namespace {

struct TSortEntry {
  uint64_t Prefix;
  TKerbaRecord* Record;
};

struct TEntryOrder {
  const KeyFieldList& keys;
  bool descending;

  // x is the entry being placed, y the pivot; the signs are those of TRecordOrder.
  int operator()(const TSortEntry& x, const TSortEntry& y) const {
    if (x.Prefix != y.Prefix) {
      const int r = x.Prefix < y.Prefix ? -1 : 1;
      return descending ? -r : r;
    }
    // The pivot meets itself once in every partition.
    if (x.Record == y.Record) return 0;
    return CompareRecordKeys(x.Record->Data, y.Record->Data, keys, false, descending);
  }
};

// The entries of a list that may be sorted by prefix: every record live and
// with values; none otherwise.
std::vector<TSortEntry> PrefixEntries(std::span<TKerbaRecord*> records, const TKerbaField& first) {
  std::vector<TSortEntry> entries;
  entries.reserve(records.size());
  for (TKerbaRecord* record : records) {
    if (!IsLiveState(record->State) || record->Data == nullptr) return {};
    entries.push_back(TSortEntry{KeyPrefix(record->Data, first), record});
  }
  return entries;
}

}  // namespace

void SortByKeys(std::span<TKerbaRecord*> records, const KeyFieldList& keys, bool caseInsensitive,
                bool descending, std::vector<uint64_t>* prefixes) {
  if (prefixes != nullptr) prefixes->clear();
  if (records.size() < 2) return;
  // The case-insensitive collation has no order-keeping number, and records
  // that are not live compare by their own rule: both take the plain way.
  if (!caseInsensitive && !keys.empty()) {
    std::vector<TSortEntry> entries = PrefixEntries(records, *keys.front());
    if (!entries.empty()) {
      QuickSort(std::span<TSortEntry>(entries), TEntryOrder{keys, descending});
      for (size_t i = 0; i < records.size(); ++i) records[i] = entries[i].Record;
      if (prefixes != nullptr && HasKeyPrefix(*keys.front())) {
        prefixes->resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) (*prefixes)[i] = entries[i].Prefix;
      }
      return;
    }
  }
  QuickSort(records, TRecordOrder{keys, caseInsensitive, descending});
}

}  // namespace kerba
