// TKerbaImageSink: where the table writer puts an image, piece by piece.
//
// The writer never holds a whole image in memory: it hands its pieces to a
// sink in order and, at the end, overwrites the placeholders of the header
// (the total length and the record count), which the sink has already taken.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kerba {

class TKerbaImageSink {
 public:
  virtual ~TKerbaImageSink() = default;
  // Appends size bytes; the bytes may be reused by the caller once it returns.
  virtual void Put(const void* data, size_t size) = 0;
  // Overwrites size bytes already put, at offset from the image's start.
  virtual void PutAt(uint64_t offset, const void* data, size_t size) = 0;
};

}  // namespace kerba
