// Searching a list of store records (a dataset's view) by key.
//
// The dataset layer keeps its view as a list of references to store entries in
// index order and searches it with a key image, a key field list and a compare
// count. The binary search relies on the view's order; it is only valid when
// the view was sorted case-sensitively by a prefix of the searched keys.
#pragma once

#include <cstdint>
#include <span>

#include "storage/KerbaCompare.h"

namespace kerba {

// The first index at or after start whose record equals key on the first count
// key fields; -1 when none.
int FindKeyLinear(std::span<TKerbaRecord* const> view, int start, const uint8_t* key,
                  const KeyFieldList& keys, int count);

// The lowest index at or after start whose record equals key, by binary search
// over a view sorted ascending (descending when descending is set); -1 when none.
int FindKeyBinary(std::span<TKerbaRecord* const> view, int start, const uint8_t* key,
                  const KeyFieldList& keys, int count, bool descending);

// Where a new record standing last in the view belongs: the index of the first
// of the other records whose key is not smaller (descending: not larger) than
// its own, so it goes in front of all equal keys; -1 when it stays last.
int FindInsertPlace(std::span<TKerbaRecord* const> view, const uint8_t* newData,
                    const KeyFieldList& keys, bool descending);

}  // namespace kerba
