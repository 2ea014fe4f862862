/*
 * Hands out record-data blocks by rounding each request up to a size class, then reusing a
 * released block of that class from its free list or else cutting a new one from the newest chunk
 * with a bump cursor. A request whose class is larger than kMaxCarved gets a dedicated TLargeBlock
 * of its own, which is freed when it is released. All chunks sit in a map ordered by start
 * address, so Owns can find the chunk holding any address. Under AddressSanitizer, new chunk
 * memory and released blocks are poisoned, and only the requested bytes of a handed-out block are
 * unpoisoned.
 */
#include "storage/ValueArena.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KERBA_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KERBA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define KERBA_POISON(p, n) ((void)(p), (void)(n))
#define KERBA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace kerba {

namespace {

constexpr size_t kGrain = 16;
// Sizes up to this step by kGrain; above they step by a quarter of a power of two.
constexpr size_t kFineLimit = 1024;
constexpr size_t kFineClasses = kFineLimit / kGrain;
// Larger blocks get memory of their own.
constexpr size_t kMaxCarved = size_t{256} << 10;
constexpr size_t kFirstChunk = size_t{64} << 10;
constexpr size_t kMaxChunk = size_t{32} << 20;
// Room after each block that the sanitizer build poisons, to catch overruns.
constexpr size_t kRedzone = kSanitizedBuild ? kGrain : 0;

size_t RoundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

}  // namespace

// There is one free list per class: 64 fine classes, plus four classes for each power of two from
// 2^10 upward.
TKerbaValueArena::TKerbaValueArena() : free_(kFineClasses + 4 * 64), nextChunk_(kFirstChunk) {}

TKerbaValueArena::~TKerbaValueArena() { Reset(); }

// Example: size 1500 rounds up to 1504; bit_width(1503) is 11, so k is 10, base 1024, step 256,
// and sub (480+255)/256-1 = 1, which gives class 65. Size 0 falls into class 0, the same as 16.
size_t TKerbaValueArena::ClassOf(size_t size) {
  const size_t rounded = std::max(kGrain, RoundUp(size, kGrain));
  if (rounded <= kFineLimit) return rounded / kGrain - 1;
  const int k = std::bit_width(rounded - 1) - 1;  // rounded in (2^k, 2^(k+1)]
  const size_t base = size_t{1} << k;
  const size_t step = base / 4;
  const size_t sub = (rounded - base + step - 1) / step - 1;
  return kFineClasses + static_cast<size_t>(k - 10) * 4 + sub;
}

// Inverse of ClassOf. Class 65 gives k 10 and sub 1, so 1024 + 2*256 = 1536 bytes, the smallest
// class size not below 1504.
size_t TKerbaValueArena::ClassSize(size_t sizeClass) {
  if (sizeClass < kFineClasses) return (sizeClass + 1) * kGrain;
  const size_t k = 10 + (sizeClass - kFineClasses) / 4;
  const size_t sub = (sizeClass - kFineClasses) % 4;
  const size_t base = size_t{1} << k;
  return base + (sub + 1) * (base / 4);
}

void TKerbaValueArena::Reserve(size_t bytes) { reserved_ = std::max(reserved_, bytes); }

void TKerbaValueArena::AddChunk(size_t atLeast) {
  // A pending Reserve hint, capped at four times kMaxChunk, can enlarge this chunk beyond the
  // doubling schedule. Whatever space was left in the previous chunk is abandoned.
  size_t size = std::max({nextChunk_, atLeast, std::min(reserved_, kMaxChunk * 4)});
  TLargeBlock memory(size);
  // The platform block may be larger than requested, so its real size sets limit_ and taken_.
  size = memory.Size();
  uint8_t* start = memory.Data();
  KERBA_POISON(start, size);
  chunks_.emplace(reinterpret_cast<uintptr_t>(start), TChunk{std::move(memory), false});
  taken_ += size;
  cursor_ = start;
  limit_ = start + size;
  reserved_ = 0;
  nextChunk_ = std::min(nextChunk_ * 2, kMaxChunk);
}

uint8_t* TKerbaValueArena::Carve(size_t size) {
  if (static_cast<size_t>(limit_ - cursor_) < size) AddChunk(size);
  uint8_t* block = cursor_;
  cursor_ += size;
  return block;
}

uint8_t* TKerbaValueArena::Allocate(size_t size) {
  const size_t sizeClass = ClassOf(size);
  const size_t classSize = ClassSize(sizeClass);
  uint8_t* block;
  // A dedicated block is sized by the request, but inUse_ still counts the class size, so Release
  // subtracts the same amount.
  if (classSize > kMaxCarved) {
    TLargeBlock memory(size);
    block = memory.Data();
    taken_ += memory.Size();
    chunks_.emplace(reinterpret_cast<uintptr_t>(block), TChunk{std::move(memory), true});
  } else if (!free_[sizeClass].empty()) {
    block = free_[sizeClass].back();
    free_[sizeClass].pop_back();
  } else {
    // The redzone stays poisoned, because only size bytes are unpoisoned below.
    block = Carve(classSize + kRedzone);
  }
  KERBA_UNPOISON(block, size);
  inUse_ += classSize;
  return block;
}

uint8_t* TKerbaValueArena::AllocateZeroed(size_t size) {
  uint8_t* block = Allocate(size);
  std::memset(block, 0, size);
  return block;
}

void TKerbaValueArena::Release(void* block, size_t size) {
  if (block == nullptr) return;
  const size_t sizeClass = ClassOf(size);
  const size_t classSize = ClassSize(sizeClass);
  inUse_ -= std::min(inUse_, classSize);
  if (classSize > kMaxCarved) {
    const auto it = chunks_.find(reinterpret_cast<uintptr_t>(block));
    // Only a dedicated block found at exactly this address is freed; any other address is ignored.
    if (it != chunks_.end() && it->second.dedicated) {
      taken_ -= it->second.memory.Size();
      chunks_.erase(it);
    }
    return;
  }
  KERBA_POISON(block, classSize);
  free_[sizeClass].push_back(static_cast<uint8_t*>(block));
}

const TKerbaValueArena::TChunk* TKerbaValueArena::ChunkOf(const void* address) const {
  const auto at = reinterpret_cast<uintptr_t>(address);
  // The candidate is the last chunk starting at or before the address. The unsigned difference
  // rejects any address past that chunk's end.
  auto it = chunks_.upper_bound(at);
  if (it == chunks_.begin()) return nullptr;
  --it;
  return at - it->first < it->second.memory.Size() ? &it->second : nullptr;
}

bool TKerbaValueArena::Owns(const void* address) const { return ChunkOf(address) != nullptr; }

void TKerbaValueArena::Reset() {
  // The sanitizer's marks go with the memory: the system may hand the same
  // addresses out again to someone else.
  for (auto& [start, chunk] : chunks_) KERBA_UNPOISON(chunk.memory.Data(), chunk.memory.Size());
  chunks_.clear();
  for (auto& list : free_) {
    list.clear();
    list.shrink_to_fit();
  }
  cursor_ = limit_ = nullptr;
  nextChunk_ = kFirstChunk;
  reserved_ = 0;
  inUse_ = 0;
  taken_ = 0;
}

}  // namespace kerba
