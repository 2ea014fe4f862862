// TKerbaValueArena: where a record store keeps its record data and values.
//
// Blocks are cut from a few large chunks (large pages where the system offers
// them) instead of one heap allocation each: reading a table then takes fresh
// memory a few megabytes at a time. A released block goes to a free list of
// its size class and is handed out again, so a long editing session that
// stores, replaces and frees values reuses what it freed; blocks too large for
// a chunk get a block of the system of their own and go back to it when they
// are released. Whether a block belongs to the arena is answered by address.
//
// A block of the arena is released only through the arena, and only once; the
// arena does not look at a block's contents. For AddressSanitizer released
// blocks and the room between blocks are poisoned, so a read through a stale
// pointer or past a block's end is reported as it would be on the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/LargePages.h"

namespace kerba {

class TKerbaValueArena {
 public:
  TKerbaValueArena();
  ~TKerbaValueArena();
  TKerbaValueArena(const TKerbaValueArena&) = delete;
  TKerbaValueArena& operator=(const TKerbaValueArena&) = delete;

  // A block of at least size bytes, 8-byte aligned, of undefined contents;
  // valid until it is released or the arena is reset. Throws std::bad_alloc.
  uint8_t* Allocate(size_t size);
  // The same, zero-filled.
  uint8_t* AllocateZeroed(size_t size);
  // Gives back a block of this arena that was allocated with the same size.
  void Release(void* block, size_t size);
  // True when address lies in memory of this arena (in use or not).
  bool Owns(const void* address) const;

  // Sizes the next chunk for at least bytes more (a hint before a read).
  void Reserve(size_t bytes);
  // Returns every block and chunk; every block handed out becomes invalid.
  void Reset();

  // Bytes in blocks handed out and not released, and bytes taken from the system.
  size_t BytesInUse() const { return inUse_; }
  size_t BytesTaken() const { return taken_; }

 private:
  struct TChunk {
    TLargeBlock memory;
    bool dedicated = false;  // one block of its own, returned when released
  };

  static size_t ClassOf(size_t size);
  static size_t ClassSize(size_t sizeClass);
  uint8_t* Carve(size_t size);
  void AddChunk(size_t atLeast);
  const TChunk* ChunkOf(const void* address) const;

  std::map<uintptr_t, TChunk> chunks_;  // by start address
  std::vector<std::vector<uint8_t*>> free_;
  uint8_t* cursor_ = nullptr;  // the unused rest of the newest chunk
  uint8_t* limit_ = nullptr;
  size_t nextChunk_;
  size_t reserved_ = 0;
  size_t inUse_ = 0;
  size_t taken_ = 0;
};

}  // namespace kerba
