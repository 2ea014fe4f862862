// Blocks from mmap, advised for transparent huge pages.
#include "platform/SystemMemory.h"

#include <sys/mman.h>

#include "platform/LargePages.h"

namespace kerba::sys {
namespace {

size_t RoundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

}  // namespace

uint8_t* MapBlock(size_t size, size_t& mapped) {
  // Blocks below one large page cannot use one: plain pages serve them.
  if (size < kLargePageSize) {
    mapped = RoundUp(size, 4096);
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
  }
  // Take one large page more than needed, so that an aligned start can be
  // cut out of it: only aligned 2 MiB ranges can be large pages.
  const size_t rounded = RoundUp(size, kLargePageSize);
  const size_t span = rounded + kLargePageSize;
  void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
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
  mapped = rounded;
  return aligned;
}

void UnmapBlock(uint8_t* data, size_t mapped) { ::munmap(data, mapped); }

}  // namespace kerba::sys
