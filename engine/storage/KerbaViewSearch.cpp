/*
 * Searches a dataset's view of store records by key, either linearly or by binary search over the
 * view's order. Each function reads record data through DataAt and compares with CompareKeys. In
 * the binary searches, GoesAbove turns the sign of that comparison into a direction for ascending
 * or descending views.
 */
#include "storage/KerbaViewSearch.h"

namespace kerba {

namespace {

const uint8_t* DataAt(std::span<TKerbaRecord* const> view, int index) {
  const TKerbaRecord* record = view[static_cast<size_t>(index)];
  return record != nullptr ? record->Data : nullptr;
}

// Whether the search goes on above mid: the record there orders before the key.
bool GoesAbove(int c, bool descending) { return descending ? c > 0 : c < 0; }

}  // namespace

int FindKeyLinear(std::span<TKerbaRecord* const> view, int start, const uint8_t* key,
                  const KeyFieldList& keys, int count) {
  const int size = static_cast<int>(view.size());
  for (int i = start < 0 ? 0 : start; i < size; ++i) {
    if (CompareKeys(key, DataAt(view, i), keys, count) == 0) return i;
  }
  return -1;
}

int FindKeyBinary(std::span<TKerbaRecord* const> view, int start, const uint8_t* key,
                  const KeyFieldList& keys, int count, bool descending) {
  int lo = start < 0 ? 0 : start;
  int hi = static_cast<int>(view.size()) - 1;
  int found = -1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = CompareKeys(DataAt(view, mid), key, keys, count);
    if (GoesAbove(c, descending)) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      // After a match the search still goes below mid, so found ends at the lowest equal index.
      if (c == 0) found = mid;
    }
  }
  return found;
}

int FindInsertPlace(std::span<TKerbaRecord* const> view, const uint8_t* newData,
                    const KeyFieldList& keys, bool descending) {
  int lo = 0;
  // The last entry is the new record itself, so it is left out of the search.
  int hi = static_cast<int>(view.size()) - 2;
  int place = -1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    // The count here is fixed at -1, unlike the searches, which take the caller's count.
    const int c = CompareKeys(DataAt(view, mid), newData, keys, -1);
    if (GoesAbove(c, descending)) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      place = mid;
    }
  }
  return place;
}

}  // namespace kerba
