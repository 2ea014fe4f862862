// Sorting a dataset's view by its index fields.
//
// The view is put in exactly the order that the store's SortByKeys gives it
// (the same quicksort, so records with equal keys end in the same places), but
// faster: each record's first key value is first turned into a 64-bit number
// that orders the same way, and the sort compares those numbers, held side by
// side in one array, looking into the records only when two of them are equal.
#pragma once

#include <vector>

#include "query/KerbaCompare.h"

namespace kerba {

void SortViewByKeys(std::vector<TKerbaRecord*>& view, const KeyFieldList& keys, bool caseInsensitive,
                    bool descending);

}  // namespace kerba
