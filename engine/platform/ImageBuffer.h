// TImageBuffer: the bytes of one table image, held in memory of their own.
//
// A table file is read once into such a buffer and handed to the record store,
// which keeps it while values point into it (the BLOB values of a table are
// not copied out of the image until they are changed). Large images live in
// large pages (LargePages.h), which a fresh copy fills several times faster
// than plain pages. The sanitizer build keeps every image on the heap, where
// AddressSanitizer sees a read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "LargePages.h"

namespace kerba {

class TImageBuffer {
 public:
  // size bytes of undefined contents; throws std::bad_alloc.
  explicit TImageBuffer(size_t size);
  TImageBuffer(const TImageBuffer&) = delete;
  TImageBuffer& operator=(const TImageBuffer&) = delete;

  // Valid for the life of the buffer.
  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  // Forgets the bytes past size (a file that turned out shorter than it was).
  void Shrink(size_t size) {
    if (size < size_) size_ = size;
  }
  // True when address lies inside the buffer.
  bool Holds(const void* address) const {
    const auto* p = static_cast<const uint8_t*>(address);
    return p >= data_ && p < data_ + size_;
  }

 private:
  TLargeBlock large_;
  std::unique_ptr<uint8_t[]> heap_;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// An image shared by whoever reads it and the store that keeps values in it.
using TSharedImage = std::shared_ptr<TImageBuffer>;

// A new image holding a copy of size bytes at data.
TSharedImage CopyImage(const void* data, size_t size);

}  // namespace kerba
