// Ordering a list of records by key fields for a dataset's view.
//
// The order is the one CompareFieldValues gives over the key fields (each
// field turned round when descending), and records whose keys are equal keep
// the order they had in the list: the view's order of equal keys is the
// store's, whatever the sort did before. Searches and insertion in order rely
// only on neighbours being in key order, which holds as for SortByKeys.
//
// Made for large views: every record's key becomes one run of bytes
// (KerbaSortKey.h), read once, and the runs are sorted by their bytes, most
// significant first, eight of them at a time held beside the record's number,
// so that most steps never look at a record again.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "storage/KerbaCompare.h"

namespace kerba {

// Sorts records in place as described above. Records that are not live, or
// have no values, go after all others, in list order; a list holding a value
// that orders against no other (a NaN double) is sorted by the plain
// comparison with the same rules. When prefixes is given it gets the
// KeyPrefix of every record's first key field in the sorted order, or is left
// empty when that is not the view's order (case-insensitive or descending) or
// the first key has no prefix.
void OrderByKeys(std::span<TKerbaRecord*> records, const KeyFieldList& keys, bool caseInsensitive, bool descending,
                 std::vector<uint64_t>* prefixes = nullptr);

}  // namespace kerba
