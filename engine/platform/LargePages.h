// Memory taken straight from the system, in 2 MiB pages where it offers them.
//
// On many virtual machines the first touch of a fresh 4 KiB page costs about as
// much as copying tens of kilobytes; a 2 MiB page is touched once for 512 of
// them. Table images and the record store's arena take their memory here.
// Where large pages are not offered (or the block is small) the memory is
// plain pages of the system, so the callers never need a second path.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kerba {

// True in the build with AddressSanitizer: memory that holds pointers to heap
// blocks stays on the heap there, where the leak checker looks for them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
#else
constexpr bool kSanitizedBuild = false;
#endif

// The size of one large page, the granularity large blocks are rounded to.
constexpr size_t kLargePageSize = size_t{2} << 20;

// A block of memory owned by this object. Its contents are undefined when it
// is made. A destroyed block is kept for the next one of about its size, up to
// a few hundred megabytes in all, so that a program that reads table after
// table reuses memory it has already touched, as the heap would; the rest
// goes back to the system.
class TLargeBlock {
 public:
  TLargeBlock() = default;
  // At least size bytes, aligned to a large page when size is at least one;
  // throws std::bad_alloc when the system has no memory left.
  explicit TLargeBlock(size_t size);
  ~TLargeBlock();
  TLargeBlock(TLargeBlock&& other) noexcept;
  TLargeBlock& operator=(TLargeBlock&& other) noexcept;
  TLargeBlock(const TLargeBlock&) = delete;
  TLargeBlock& operator=(const TLargeBlock&) = delete;

  // Valid until the block is destroyed or moved from.
  uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  void Release();
  bool TakeKept(size_t size);

  uint8_t* data_ = nullptr;
  size_t size_ = 0;      // what the caller may use
  size_t mapped_ = 0;    // what was taken from the system
};

// Returns every kept block to the system (a benchmark that wants fresh memory).
void ReleaseKeptLargeBlocks();

}  // namespace kerba
