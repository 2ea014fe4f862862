#include "ImageBuffer.h"

#include <cstring>

namespace kerba {

namespace {

// Below this an image is small enough that plain heap memory serves it as well.
constexpr size_t kLargeImage = size_t{1} << 20;

}  // namespace

TImageBuffer::TImageBuffer(size_t size) : size_(size) {
  if (kSanitizedBuild || size < kLargeImage) {
    heap_ = std::make_unique_for_overwrite<uint8_t[]>(size == 0 ? 1 : size);
    data_ = heap_.get();
  } else {
    large_ = TLargeBlock(size);
    data_ = large_.Data();
  }
}

TSharedImage CopyImage(const void* data, size_t size) {
  auto image = std::make_shared<TImageBuffer>(size);
  if (size > 0) std::memcpy(image->Data(), data, size);
  return image;
}

}  // namespace kerba
