// TViewKeyCache: a compact copy of the leading key of a sorted view, for
// repeated key searches.
//
// A binary search over the view follows three scattered blocks per step (the
// view's slot, the store entry, the record data), so on a large table each
// search waits on some sixty memory reads. The cache keeps, for every view
// index, an 8-byte ordinal of the record's first key field that orders as the
// field does (a whole number, or the first eight bytes of a text), with a
// sample of every 64th one on top; a search then reads a few cache lines.
//
// The cache never decides alone: a record it finds must equal the key and
// follow a smaller one, and a key it does not know must fall between two
// records around the place it would have; in a sorted view either proves the
// answer, whatever has changed since the copy was made. When the proof fails
// (the view or a key has changed) the cache drops itself and the caller
// searches the view as usual. It is built only once the same view has served enough searches to
// pay for the copy.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "storage/KerbaCompare.h"

namespace kerba {

class TViewKeyCache {
 public:
  // Find's answer when the cache cannot tell.
  static constexpr int kUnknown = -2;

  // The lowest index of view whose record equals key on the first count key
  // fields (FindKeyBinary's answer), -1 when none, or kUnknown. REQUIRES: the
  // view is sorted ascending and case-sensitively by keys (as the index).
  int Find(std::span<TKerbaRecord* const> view, const uint8_t* key, const KeyFieldList& keys, int count);

 private:
  void Build(std::span<TKerbaRecord* const> view, const TKerbaField& field);
  // [first, last) of the cached ordinals equal to ordinal.
  void EqualRange(uint64_t ordinal, size_t& first, size_t& last) const;

  std::vector<uint64_t> ordinals_;  // one per view index
  std::vector<uint64_t> samples_;   // ordinals_[64 * i]
  const TKerbaField* field_ = nullptr;
  bool built_ = false;
  int unserved_ = 0;                // searches since the copy was last usable
};

}  // namespace kerba
