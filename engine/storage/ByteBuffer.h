// TKerbaByteBuffer: a growable byte buffer that the table writer builds an image in.
//
// Unlike std::vector<uint8_t> it does not zero the room it reserves, so an image
// is written once, in one pass, with its placeholders filled in afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kerba {

class TKerbaByteBuffer {
 public:
  TKerbaByteBuffer() = default;
  explicit TKerbaByteBuffer(size_t capacity) { Reserve(capacity); }
  ~TKerbaByteBuffer();
  TKerbaByteBuffer(TKerbaByteBuffer&& other) noexcept;
  TKerbaByteBuffer& operator=(TKerbaByteBuffer&& other) noexcept;
  TKerbaByteBuffer(const TKerbaByteBuffer&) = delete;
  TKerbaByteBuffer& operator=(const TKerbaByteBuffer&) = delete;

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  size_t Capacity() const { return capacity_; }

  void Reserve(size_t capacity);
  void Clear() { size_ = 0; }
  // Makes room for count more bytes and returns where they start; the caller
  // fills them (their contents are undefined until then).
  uint8_t* Extend(size_t count) {
    if (capacity_ - size_ < count) Grow(count);
    uint8_t* at = data_ + size_;
    size_ += count;
    return at;
  }
  void Append(const void* bytes, size_t count) {
    if (count != 0) std::memcpy(Extend(count), bytes, count);
  }
  void AppendByte(uint8_t b) { *Extend(1) = b; }
  template <typename T>
  void AppendValue(T value) {
    std::memcpy(Extend(sizeof value), &value, sizeof value);
  }
  // Overwrites bytes already in the buffer.
  void WriteAt(size_t offset, const void* bytes, size_t count) {
    std::memcpy(data_ + offset, bytes, count);
  }

  std::vector<uint8_t> ToVector() const { return std::vector<uint8_t>(data_, data_ + size_); }

 private:
  void Grow(size_t count);

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace kerba
