// TViewKeyCache: a hash of the leading key of a sorted view, for repeated
// exact key searches.
//
// A binary search over the view follows three scattered blocks per step (the
// view's slot, the store entry, the record data), so on a large table each
// search waits on some sixty memory reads. The cache keeps the KeyPrefix of
// every view record's first key field (a whole number, or the first eight
// bytes of a text, ordered as the field orders) in view order, with a static
// search tree of small nodes on top: a search reads one node per level, the
// upper levels staying in the processor's caches, and the records of the
// key's run only where the prefix does not decide alone. Made in one pass,
// the tree serves from the first searches; a view searched many times more
// also gets an open-addressing hash of the runs of equal prefixes, one read
// per search.
//
// The cache answers only for the view and the store generation it was made
// from: the dataset passes both with every search, and any change in either
// makes the cache say kUnknown, so that the caller searches the view as
// usual, never slower than without a cache. It is made once the view has
// served a few searches since its last change, from the prefixes the view's
// sort computed when the dataset hands them over (Adopt), else in one pass
// over the view; the number of searches it waits for grows while copies keep
// going stale before they pay for themselves, so a loop of edits and searches
// does not copy the keys again and again.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/LargePages.h"
#include "storage/KerbaCompare.h"

namespace kerba {

// Whether a field's values order by length before their characters: a short
// text shown right-justified. The field's Alignment may switch it at any
// key's initialisation, so orders and copies made under one setting say so.
inline bool OrdersByLength(const TKerbaField& field) {
  return field.Kind == TKerbaFieldKind::SmallStr && field.Alignment == 1;
}

class TViewKeyCache {
 public:
  // Find's answer when the cache cannot tell.
  static constexpr int kUnknown = -2;
  // Entries of one node of the search tree: two cache lines, which the
  // processor fetches together.
  static constexpr size_t kNode = 16;
  // Searches served by the tree before the hash is made (at least).
  static constexpr size_t kHashAfter = 4096;

  // The lowest index of view whose record equals key on the first count key
  // fields (FindKeyBinary's answer), -1 when none, or kUnknown. version names
  // the view's contents (the store's generation and the view's own version):
  // the same version promises the same records in the same order with the
  // same values. REQUIRES: the view is sorted ascending and case-sensitively
  // by keys (as the index).
  int Find(std::span<TKerbaRecord* const> view, const uint8_t* key, const KeyFieldList& keys, int count,
           uint64_t storeGeneration, uint64_t viewVersion);

  // Keeps the KeyPrefix of field for every record of a view in view order,
  // as its sort left them, for the copy made for that version of the view
  // while the field orders as it did then.
  void Adopt(std::vector<uint64_t> prefixes, const TKerbaField& field, uint64_t storeGeneration,
             uint64_t viewVersion);

  // Drops the copy (memory back, answers kUnknown until made again).
  void Clear();

 private:
  bool Current(const TKerbaField& field, size_t size, uint64_t storeGeneration, uint64_t viewVersion) const;
  void Build(std::span<TKerbaRecord* const> view, const TKerbaField& field, uint64_t storeGeneration,
             uint64_t viewVersion);
  // One run of equal prefixes. The run's first record and its values ride
  // along with its index, so that a search and the caller's read of the
  // found record wait for one read of the slot and then for all of them at
  // once, not one after another through the view. The cache is current only
  // while the store generation is the one it was made for, and the store
  // gives a record other values only under a new generation.
  struct TSlot {
    uint64_t Prefix;
    const TKerbaRecord* Record;  // the record at First
    const uint8_t* Data;         // its values
    uint32_t First;              // the run's first view index
    uint32_t Count;              // its length; 0 for an empty slot
  };

  // The first view index whose prefix is not below prefix; size_ when none.
  size_t LowerBound(uint64_t prefix) const;
  void BuildHash(std::span<TKerbaRecord* const> view);
  // The slot of prefix's run; nil when no record has it.
  const TSlot* HashLookup(uint64_t prefix) const;

  // levels_[0]: the prefixes in view order; each level above: the last entry
  // of every node of the one below. Every level is padded to whole nodes
  // with the highest prefix.
  std::vector<std::vector<uint64_t>> levels_;
  TLargeBlock slots_;    // capacity_ slots, at most half of them used; none before BuildHash
  size_t capacity_ = 0;  // a power of two
  const TKerbaField* field_ = nullptr;
  TKerbaFieldKind kind_ = TKerbaFieldKind::Unknown;
  bool byLength_ = false;  // OrdersByLength(field) when the copy was made
  int32_t offset_ = 0;
  size_t size_ = 0;
  uint64_t storeGeneration_ = 0;
  uint64_t viewVersion_ = 0;
  bool built_ = false;
  // Prefixes handed over by the view's sort, for the version they name.
  std::vector<uint64_t> adopted_;
  const TKerbaField* adoptedField_ = nullptr;
  bool adoptedByLength_ = false;
  uint64_t adoptedGeneration_ = 0;
  uint64_t adoptedVersion_ = 0;
  // The version the searches without a copy were counted for.
  const TKerbaField* seenField_ = nullptr;
  uint64_t seenGeneration_ = 0;
  uint64_t seenVersion_ = 0;
  bool unsorted_ = false;     // that version is not in the prefixes' order
  int unserved_ = 0;          // searches of that version that found no current copy
  int served_ = 0;            // searches the current copy has answered
  int threshold_ = 16;        // searches a version serves before it is copied
};

}  // namespace kerba
