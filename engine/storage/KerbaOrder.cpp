// The view's ordering: sort keys sorted by their bytes, most significant
// first (a radix sort that splits a group of records on one byte at a time).
//
// Every record of the list has an entry: the eight key bytes the sort looks
// at now, the record's number in the list and its key's length. A group of
// entries that agree on their first depth bytes is split on byte depth by
// counting; the bytes all of a group share are skipped eight at a time; the
// next eight bytes are fetched from the keys when a group has used up the
// ones it holds; small groups are finished by insertion. Every step keeps
// entries with equal bytes in their order, and the entries start in list
// order, so equal keys end in list order.
#include "storage/KerbaOrder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "storage/KerbaSortKey.h"

namespace kerba {

namespace {

struct TOrderEntry {
  uint64_t Prefix;  // key bytes [window, window + 8), most significant first, zero past the key's end
  uint32_t Index;   // the record's place in the list
  uint32_t Length;  // the key's length in bytes
};

// Groups this small are finished by insertion.
constexpr size_t kInsertion = 24;

uint64_t LoadPrefix(const uint8_t* key, size_t length, size_t window) {
  uint64_t value = 0;
  if (window + 8 <= length) {
    std::memcpy(&value, key + window, 8);
  } else if (window < length) {
    std::memcpy(&value, key + window, length - window);
  }
  return __builtin_bswap64(value);
}

class TKeySorter {
 public:
  TKeySorter(const uint8_t* keys, const std::vector<size_t>& offsets) : keys_(keys), offsets_(offsets) {}

  // Sorts the n entries of a, which agree on their first depth bytes and
  // hold the bytes of window (depth - window at most 8). tmp has n entries.
  void Sort(TOrderEntry* a, TOrderEntry* tmp, size_t n, size_t depth, size_t window) const {
    for (;;) {
      // Keys never begin one another: a key that ends here equals them all.
      if (n < 2 || a[0].Length <= depth) return;
      if (depth == window + 8) {
        window = depth;
        for (size_t i = 0; i < n; ++i) a[i].Prefix = LoadPrefix(KeyOf(a[i]), a[i].Length, window);
      }
      if (n <= kInsertion) {
        InsertionSort(a, n, window);
        return;
      }
      if (depth == window) {
        uint64_t differ = 0;
        for (size_t i = 1; i < n; ++i) differ |= a[i].Prefix ^ a[0].Prefix;
        if (differ == 0) {
          depth = window + 8;
          continue;
        }
        depth = window + static_cast<size_t>(__builtin_clzll(differ)) / 8;
      }
      const unsigned shift = 56 - 8 * static_cast<unsigned>(depth - window);
      std::array<size_t, 256> count{};
      for (size_t i = 0; i < n; ++i) ++count[(a[i].Prefix >> shift) & 0xFF];
      if (count[(a[0].Prefix >> shift) & 0xFF] == n) {
        ++depth;
        continue;
      }
      std::array<size_t, 256> start;
      size_t at = 0;
      for (size_t b = 0; b < 256; ++b) {
        start[b] = at;
        at += count[b];
      }
      for (size_t i = 0; i < n; ++i) tmp[start[(a[i].Prefix >> shift) & 0xFF]++] = a[i];
      std::memcpy(a, tmp, n * sizeof(TOrderEntry));
      size_t first = 0;
      for (size_t b = 0; b < 256; ++b) {
        if (count[b] > 1) Sort(a + first, tmp + first, count[b], depth + 1, window);
        first += count[b];
      }
      return;
    }
  }

 private:
  const uint8_t* KeyOf(const TOrderEntry& entry) const { return keys_ + offsets_[entry.Index]; }

  // Entries that agree before window: their prefixes, then the rest of their
  // keys, then their places in the list.
  bool Less(const TOrderEntry& x, const TOrderEntry& y, size_t window) const {
    if (x.Prefix != y.Prefix) return x.Prefix < y.Prefix;
    const size_t from = window + 8;
    const size_t shorter = std::min(x.Length, y.Length);
    if (shorter > from) {
      const int r = std::memcmp(KeyOf(x) + from, KeyOf(y) + from, shorter - from);
      if (r != 0) return r < 0;
    }
    return x.Index < y.Index;
  }

  void InsertionSort(TOrderEntry* a, size_t n, size_t window) const {
    for (size_t i = 1; i < n; ++i) {
      const TOrderEntry entry = a[i];
      size_t j = i;
      while (j > 0 && Less(entry, a[j - 1], window)) {
        a[j] = a[j - 1];
        --j;
      }
      a[j] = entry;
    }
  }

  const uint8_t* keys_;
  const std::vector<size_t>& offsets_;
};

bool HasValues(const TKerbaRecord* record) { return IsLiveState(record->State) && record->Data != nullptr; }

// The same order by the plain comparison, for lists the keys cannot serve.
void PlainOrder(std::span<TKerbaRecord*> records, const KeyFieldList& keys, bool caseInsensitive, bool descending) {
  std::stable_sort(records.begin(), records.end(), [&](const TKerbaRecord* x, const TKerbaRecord* y) {
    if (HasValues(x) != HasValues(y)) return HasValues(x);
    if (!HasValues(x)) return false;
    for (const TKerbaField* field : keys) {
      int r = CompareFieldValues(x->Data + field->Offset, y->Data + field->Offset, *field, caseInsensitive);
      if (r != 0) return descending ? r > 0 : r < 0;
    }
    return false;
  });
}

// Records read ahead of the one whose key is made.
constexpr size_t kAhead = 16;

// The keys of every record, one after another, and when firstPrefixes is
// given the KeyPrefix of each record's first key field; false when a record
// has no values or a value has no key.
bool MakeKeys(std::span<TKerbaRecord* const> records, const KeyFieldList& keys, bool caseInsensitive,
              bool descending, TSortKeyBytes& bytes, std::vector<size_t>& offsets, std::vector<TOrderEntry>& entries,
              std::vector<uint64_t>* firstPrefixes) {
  const size_t n = records.size();
  offsets.resize(n);
  entries.resize(n);
  if (firstPrefixes != nullptr) firstPrefixes->resize(n);
  const size_t firstOffset = keys.empty() ? 0 : static_cast<size_t>(keys.front()->Offset);
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(records[i + kAhead]);
    if (i + kAhead / 2 < n && records[i + kAhead / 2]->Data != nullptr)
      __builtin_prefetch(records[i + kAhead / 2]->Data + firstOffset);
    const TKerbaRecord* record = records[i];
    if (!HasValues(record)) return false;
    const size_t start = bytes.Size();
    if (!AppendSortKey(bytes, record->Data, keys, caseInsensitive, descending)) return false;
    const size_t length = bytes.Size() - start;
    offsets[i] = start;
    entries[i] = TOrderEntry{LoadPrefix(bytes.Data() + start, length, 0), static_cast<uint32_t>(i),
                             static_cast<uint32_t>(length)};
    if (firstPrefixes != nullptr) (*firstPrefixes)[i] = KeyPrefix(record->Data, *keys.front());
  }
  return true;
}

}  // namespace

void OrderByKeys(std::span<TKerbaRecord*> records, const KeyFieldList& keys, bool caseInsensitive, bool descending,
                 std::vector<uint64_t>* prefixes) {
  if (prefixes != nullptr) prefixes->clear();
  const size_t n = records.size();
  if (n < 2) return;
  TSortKeyBytes bytes;
  std::vector<size_t> offsets;
  std::vector<TOrderEntry> entries;
  // The searches' prefixes of the first key serve only a view in their order.
  std::vector<uint64_t> first;
  const bool wantPrefixes =
      prefixes != nullptr && !caseInsensitive && !descending && !keys.empty() && HasKeyPrefix(*keys.front());
  if (n >= UINT32_MAX ||
      !MakeKeys(records, keys, caseInsensitive, descending, bytes, offsets, entries, wantPrefixes ? &first : nullptr)) {
    PlainOrder(records, keys, caseInsensitive, descending);
    return;
  }
  {
    std::vector<TOrderEntry> tmp(n);
    TKeySorter(bytes.Data(), offsets).Sort(entries.data(), tmp.data(), n, 0, 0);
  }
  const std::vector<TKerbaRecord*> before(records.begin(), records.end());
  for (size_t i = 0; i < n; ++i) records[i] = before[entries[i].Index];
  if (wantPrefixes) {
    prefixes->resize(n);
    for (size_t i = 0; i < n; ++i) (*prefixes)[i] = first[entries[i].Index];
  }
}

}  // namespace kerba
