// The record store's allocator of record entries (private to the store).
//
// Entries live in a few large blocks that grow geometrically and are released
// only when the store is cleared, so an entry keeps its address for the store's
// life, as the dataset's view and bookmarks require. Because the blocks are few
// (about log2 of the entry count), whether a pointer names one of the store's
// entries is answered by comparing addresses with the blocks, without a scan of
// the record list and without reading through the pointer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/LargePages.h"
#include "storage/KerbaCursor.h"

namespace kerba {

class TKerbaCursor::TEntryArena {
 public:
  // Sizes the next block for at least count more entries (a hint).
  void Reserve(size_t count) {
    if (!blocks_.empty() && blocks_.back().capacity - blocks_.back().used >= count) return;
    nextCapacity_ = std::max(nextCapacity_, count);
  }

  // A fresh entry (all members at their defaults).
  TKerbaRecord* New() {
    if (blocks_.empty() || blocks_.back().used == blocks_.back().capacity) AddBlock();
    TBlock& block = blocks_.back();
    TKerbaRecord* entry = new (block.entries + block.used) TKerbaRecord();
    ++block.used;
    return entry;
  }

  bool Owns(const TKerbaRecord* entry) const {
    const auto address = reinterpret_cast<uintptr_t>(entry);
    for (const TBlock& block : blocks_) {
      const auto base = reinterpret_cast<uintptr_t>(block.entries);
      if (address < base) continue;
      const uintptr_t offset = address - base;
      if (offset < block.used * sizeof(TKerbaRecord) && offset % sizeof(TKerbaRecord) == 0) return true;
    }
    return false;
  }

 private:
  // Entries are trivially destructible: a block is released as raw memory.
  static_assert(std::is_trivially_destructible_v<TKerbaRecord>);
  static constexpr size_t kLargeBlockBytes = size_t{1} << 20;

  struct TBlock {
    TLargeBlock large;
    std::unique_ptr<uint8_t[]> heap;
    TKerbaRecord* entries = nullptr;
    size_t capacity = 0;
    size_t used = 0;
  };

  void AddBlock() {
    size_t capacity = std::max<size_t>(nextCapacity_, 64);
    if (!blocks_.empty()) capacity = std::max(capacity, blocks_.back().capacity * 2);
    blocks_.reserve(blocks_.size() + 1);
    TBlock block;
    const size_t bytes = capacity * sizeof(TKerbaRecord);
    if (kSanitizedBuild || bytes < kLargeBlockBytes) {
      block.heap = std::make_unique_for_overwrite<uint8_t[]>(bytes);
      block.entries = reinterpret_cast<TKerbaRecord*>(block.heap.get());
    } else {
      block.large = TLargeBlock(bytes);
      block.entries = reinterpret_cast<TKerbaRecord*>(block.large.Data());
    }
    block.capacity = capacity;
    blocks_.push_back(std::move(block));
    nextCapacity_ = 0;
  }

  std::vector<TBlock> blocks_;
  size_t nextCapacity_ = 0;
};

}  // namespace kerba
