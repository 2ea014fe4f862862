/*
 * Owns memory taken with malloc and realloc. A move hands the block over and leaves the source
 * empty. Growth goes through realloc, which keeps the bytes already written.
 */
#include "storage/ByteBuffer.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace kerba {

TKerbaByteBuffer::~TKerbaByteBuffer() { std::free(data_); }

TKerbaByteBuffer::TKerbaByteBuffer(TKerbaByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

TKerbaByteBuffer& TKerbaByteBuffer::operator=(TKerbaByteBuffer&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void TKerbaByteBuffer::Reserve(size_t capacity) {
  if (capacity <= capacity_) return;
  void* grown = std::realloc(data_, capacity);
  // When realloc fails it keeps the old block, so the buffer is left as it was when bad_alloc is
  // thrown.
  if (grown == nullptr) throw std::bad_alloc();
  data_ = static_cast<uint8_t*>(grown);
  capacity_ = capacity;
}

void TKerbaByteBuffer::Grow(size_t count) {
  size_t needed = size_ + count;
  // Growth starts from 256 bytes and adds half the capacity until the need is met; for example,
  // from 256 with 300 bytes needed the result is 384.
  size_t capacity = capacity_ < 256 ? 256 : capacity_;
  while (capacity < needed) capacity += capacity / 2;
  Reserve(capacity);
}

}  // namespace kerba
