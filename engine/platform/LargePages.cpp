// Large blocks from mmap, advised for transparent huge pages.
#include "LargePages.h"

#include <sys/mman.h>

#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace kerba {

namespace {

size_t RoundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

// Blocks kept for reuse: their start and the size mapped.
constexpr size_t kKeptLimit = size_t{256} << 20;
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

bool TLargeBlock::TakeKept(size_t size) {
  TKept& kept = Kept();
  std::lock_guard guard(kept.lock);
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
  for (const auto& [data, mapped] : kept.blocks) ::munmap(data, mapped);
  kept.blocks.clear();
  kept.total = 0;
}

TLargeBlock::TLargeBlock(size_t size) {
  if (size == 0 || TakeKept(size)) return;
  // Blocks below one large page cannot use one: plain pages serve them.
  if (size < kLargePageSize) {
    const size_t mapped = RoundUp(size, 4096);
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<uint8_t*>(p);
    size_ = size;
    mapped_ = mapped;
    return;
  }
  // Take one large page more than needed, so that an aligned start can be
  // cut out of it: only aligned 2 MiB ranges can be large pages.
  const size_t rounded = RoundUp(size, kLargePageSize);
  const size_t span = rounded + kLargePageSize;
  void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  auto* base = static_cast<uint8_t*>(p);
  const auto address = reinterpret_cast<uintptr_t>(base);
  uint8_t* aligned = base + (RoundUp(address, kLargePageSize) - address);
  if (aligned > base) ::munmap(base, static_cast<size_t>(aligned - base));
  uint8_t* tail = aligned + rounded;
  const size_t tailSize = static_cast<size_t>((base + span) - tail);
  if (tailSize > 0) ::munmap(tail, tailSize);
#ifdef MADV_HUGEPAGE
  // Only a hint: without large pages the block is plain memory.
  ::madvise(aligned, rounded, MADV_HUGEPAGE);
#endif
  data_ = aligned;
  size_ = size;
  mapped_ = rounded;
}

TLargeBlock::~TLargeBlock() { Release(); }

TLargeBlock::TLargeBlock(TLargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

TLargeBlock& TLargeBlock::operator=(TLargeBlock&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

void TLargeBlock::Release() {
  if (data_ != nullptr) {
    TKept& kept = Kept();
    std::lock_guard guard(kept.lock);
    if (kept.total + mapped_ <= kKeptLimit) {
      kept.blocks.emplace_back(data_, mapped_);
      kept.total += mapped_;
    } else {
      ::munmap(data_, mapped_);
    }
  }
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

}  // namespace kerba
