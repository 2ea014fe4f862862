// Large blocks of the system's memory, kept for reuse.
#include "LargePages.h"

#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "SystemMemory.h"

namespace kerba {

namespace {

// Blocks kept for reuse: their start and the size mapped.
constexpr size_t kKeptLimit = size_t{256} << 20;
// One mutex guards both the list and total, the sum of the listed blocks' mapped sizes. Release
// keeps total at or below kKeptLimit.
struct TKept {
  std::mutex lock;
  std::vector<std::pair<uint8_t*, size_t>> blocks;
  size_t total = 0;
};
TKept& Kept() {
  static TKept* kept = new TKept();  // never destroyed: blocks may be released at exit
  return *kept;
}

}  // namespace

// Picks the smallest kept block mapped at no less than size and no more than twice size plus 4096.
// For 3 MiB, a 4 MiB block qualifies but a 7 MiB one does not. Returns false and leaves this
// unchanged when none fits.
bool TLargeBlock::TakeKept(size_t size) {
  TKept& kept = Kept();
  std::lock_guard guard(kept.lock);
  // Best equal to the list's size means no fit has been found yet.
  size_t best = kept.blocks.size();
  for (size_t i = 0; i < kept.blocks.size(); ++i) {
    const size_t mapped = kept.blocks[i].second;
    // Not a block much larger than asked for: it would sit unused.
    if (mapped >= size && mapped <= size * 2 + 4096 &&
        (best == kept.blocks.size() || mapped < kept.blocks[best].second)) {
      best = i;
    }
  }
  if (best == kept.blocks.size()) return false;
  data_ = kept.blocks[best].first;
  mapped_ = kept.blocks[best].second;
  size_ = size;
  kept.total -= mapped_;
  kept.blocks.erase(kept.blocks.begin() + static_cast<std::ptrdiff_t>(best));
  return true;
}

void ReleaseKeptLargeBlocks() {
  TKept& kept = Kept();
  std::lock_guard guard(kept.lock);
  for (const auto& [data, mapped] : kept.blocks) sys::UnmapBlock(data, mapped);
  kept.blocks.clear();
  kept.total = 0;
}

TLargeBlock::TLargeBlock(size_t size) {
  // A zero size leaves data_ null, so Data() is null and Release does nothing.
  if (size == 0 || TakeKept(size)) return;
  // MapBlock may take more than size and reports it in mapped_.
  data_ = sys::MapBlock(size, mapped_);
  if (data_ == nullptr) throw std::bad_alloc();
  size_ = size;
}

TLargeBlock::~TLargeBlock() { Release(); }

TLargeBlock::TLargeBlock(TLargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

// Without the self-check, Release would give the block away and then null both sides.
TLargeBlock& TLargeBlock::operator=(TLargeBlock&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

// With 250 MiB kept, a 4 MiB block is kept and an 8 MiB one is unmapped. The fields are cleared
// either way, so a second call does nothing.
void TLargeBlock::Release() {
  if (data_ != nullptr) {
    TKept& kept = Kept();
    std::lock_guard guard(kept.lock);
    if (kept.total + mapped_ <= kKeptLimit) {
      kept.blocks.emplace_back(data_, mapped_);
      kept.total += mapped_;
    } else {
      sys::UnmapBlock(data_, mapped_);
    }
  }
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

}  // namespace kerba
