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
#include <memory>

#include "storage/KerbaSortKey.h"

namespace kerba {

namespace {

struct TOrderEntry {
  uint64_t Prefix;  // key bytes [window, window + 8), most significant first, zero past the key's end
  uint32_t Index;   // the record's place in the list
  uint32_t Length;  // the key's length in bytes
};

// Groups this small are finished by insertion.
constexpr size_t kInsertion = 32;

// Key bytes [window, window + 8), zero past the key's end. The keys lie one
// after another with eight readable bytes after the last, so the load never
// leaves them; the bytes of the next key are masked away.
uint64_t LoadPrefix(const uint8_t* key, size_t length, size_t window) {
  if (length <= window) return 0;
  uint64_t value;
  std::memcpy(&value, key + window, 8);
  value = __builtin_bswap64(value);
  const size_t left = length - window;
  return left >= 8 ? value : value & ~(~uint64_t{0} >> (8 * left));
}

class TKeySorter {
 public:
  TKeySorter(const uint8_t* keys, const uintptr_t* offsets) : keys_(keys), offsets_(offsets) {}

  // Sorts the n entries of a, which agree on their first depth bytes and
  // hold the bytes of window (depth - window at most 8), into a, or into b
  // when intoB is set; b has room for n entries and is scratch otherwise.
  void Sort(TOrderEntry* a, TOrderEntry* b, size_t n, size_t depth, size_t window, bool intoB) const {
    for (;;) {
      // Keys never begin one another: a key that ends here equals them all.
      if (n < 2 || a[0].Length <= depth) break;
      if (depth == window + 8) {
        window = depth;
        Refill(a, n, window);
      }
      if (n <= kInsertion) {
        InsertionSort(a, n, window);
        break;
      }
      // One pass counts the byte at depth and finds the bytes from depth on
      // that all entries share; when the byte splits nothing, those are
      // passed over at once and the byte after them is counted.
      std::array<uint32_t, 256> count{};
      unsigned shift = 56 - 8 * static_cast<unsigned>(depth - window);
      uint64_t differ = 0;
      const uint64_t first = a[0].Prefix;
      for (size_t i = 0; i < n; ++i) {
        differ |= a[i].Prefix ^ first;
        ++count[(a[i].Prefix >> shift) & 0xFF];
      }
      if (count[(first >> shift) & 0xFF] == n) {
        differ &= ~uint64_t{0} >> (8 * (depth - window));
        if (differ == 0) {
          depth = window + 8;
          continue;
        }
        depth = window + static_cast<size_t>(__builtin_clzll(differ)) / 8;
        shift = 56 - 8 * static_cast<unsigned>(depth - window);
        count.fill(0);
        for (size_t i = 0; i < n; ++i) ++count[(a[i].Prefix >> shift) & 0xFF];
      }
      std::array<uint32_t, 256> start;
      uint32_t at = 0;
      for (size_t k = 0; k < 256; ++k) {
        start[k] = at;
        at += count[k];
      }
      for (size_t i = 0; i < n; ++i) b[start[(a[i].Prefix >> shift) & 0xFF]++] = a[i];
      // The groups now lie in b; each is sorted from there into its place.
      size_t next = 0;
      for (size_t k = 0; k < 256; ++k) {
        if (count[k] > 1) {
          Sort(b + next, a + next, count[k], depth + 1, window, !intoB);
        } else if (count[k] == 1 && !intoB) {
          a[next] = b[next];
        }
        next += count[k];
      }
      return;
    }
    if (intoB) std::memcpy(b, a, n * sizeof(TOrderEntry));
  }

 private:
  const uint8_t* KeyOf(const TOrderEntry& entry) const { return keys_ + offsets_[entry.Index]; }

  // The next eight bytes of every entry's key. The keys lie in list order and
  // the entries do not, so each read goes far: they are asked for well ahead,
  // the key's place first and the key itself once that has come.
  void Refill(TOrderEntry* a, size_t n, size_t window) const {
    constexpr size_t kFar = 16;
    for (size_t i = 0; i < n; ++i) {
      if (i + kFar < n) __builtin_prefetch(&offsets_[a[i + kFar].Index]);
      if (i + kFar / 2 < n) __builtin_prefetch(KeyOf(a[i + kFar / 2]) + window);
      a[i].Prefix = LoadPrefix(KeyOf(a[i]), a[i].Length, window);
    }
  }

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
  const uintptr_t* offsets_;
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
// has no values or a value has no key. A key of at most eight bytes lives in
// its entry alone and leaves no bytes behind.
bool MakeKeys(std::span<TKerbaRecord* const> records, const KeyFieldList& keys, bool caseInsensitive,
              bool descending, TSortKeyBytes& bytes, uintptr_t* offsets, TOrderEntry* entries,
              uint64_t* firstPrefixes) {
  const size_t n = records.size();
  const size_t firstOffset = keys.empty() ? 0 : static_cast<size_t>(keys.front()->Offset);
  // Room for keys of a few dozen bytes, taken but not touched until written.
  bytes.Reserve(n * 32);
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(records[i + kAhead]);
    if (i + kAhead / 2 < n && records[i + kAhead / 2]->Data != nullptr)
      __builtin_prefetch(records[i + kAhead / 2]->Data + firstOffset);
    const TKerbaRecord* record = records[i];
    if (!HasValues(record)) return false;
    const size_t start = bytes.Size();
    if (!AppendSortKey(bytes, record->Data, keys, caseInsensitive, descending)) return false;
    const size_t length = bytes.Size() - start;
    const uint8_t* key = bytes.Reserve(8) - length;
    offsets[i] = start;
    entries[i] = TOrderEntry{LoadPrefix(key, length, 0), static_cast<uint32_t>(i), static_cast<uint32_t>(length)};
    if (length <= 8) bytes.Truncate(start);
    if (firstPrefixes != nullptr) firstPrefixes[i] = KeyPrefix(record->Data, *keys.front());
  }
  bytes.Reserve(8);  // the last key's load
  return true;
}

}  // namespace

void OrderByKeys(std::span<TKerbaRecord*> records, const KeyFieldList& keys, bool caseInsensitive, bool descending,
                 std::vector<uint64_t>* prefixes) {
  if (prefixes != nullptr) prefixes->clear();
  const size_t n = records.size();
  if (n < 2) return;
  // Arrays of entries the sort fills before it reads them: taken without
  // zeroing.
  TSortKeyBytes bytes;
  std::unique_ptr<uintptr_t[]> offsets(new uintptr_t[n]);
  std::unique_ptr<TOrderEntry[]> entries(new TOrderEntry[n]);
  // The searches' prefixes of the first key serve only a view in their order.
  const bool wantPrefixes =
      prefixes != nullptr && !caseInsensitive && !descending && !keys.empty() && HasKeyPrefix(*keys.front());
  std::unique_ptr<uint64_t[]> first(wantPrefixes ? new uint64_t[n] : nullptr);
  if (n >= UINT32_MAX || !MakeKeys(records, keys, caseInsensitive, descending, bytes, offsets.get(), entries.get(),
                                   first.get())) {
    PlainOrder(records, keys, caseInsensitive, descending);
    return;
  }
  {
    std::unique_ptr<TOrderEntry[]> tmp(new TOrderEntry[n]);
    TKeySorter(bytes.Data(), offsets.get()).Sort(entries.get(), tmp.get(), n, 0, 0, false);
  }
  // The list as it was, in memory already at hand.
  uintptr_t* before = offsets.get();
  for (size_t i = 0; i < n; ++i) before[i] = reinterpret_cast<uintptr_t>(records[i]);
  for (size_t i = 0; i < n; ++i) records[i] = reinterpret_cast<TKerbaRecord*>(before[entries[i].Index]);
  if (wantPrefixes) {
    prefixes->resize(n);
    for (size_t i = 0; i < n; ++i) (*prefixes)[i] = first[entries[i].Index];
  }
}

}  // namespace kerba
