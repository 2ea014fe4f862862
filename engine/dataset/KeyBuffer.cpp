/*
 * Allocates the key buffer's record image and frees it, releasing the blocks its owned slots point
 * to both when the image is cleared and when the buffer is destroyed.
 */
#include "dataset/KeyBuffer.h"

#include <cstring>

#include "storage/KerbaRecord.h"

namespace kerba {

TKeyBuffer::TKeyBuffer(TKeyBufferKind kind, int32_t recordSize, const std::vector<int32_t>& ownedSlots)
    : kind_(kind), recordSize_(recordSize), ownedSlots_(ownedSlots), image_(AllocateRecordData(recordSize)) {}

TKeyBuffer::~TKeyBuffer() {
  for (int32_t offset : ownedSlots_) FreeBlock(image_ + offset);
  ReleaseBlock(image_);
}

void TKeyBuffer::ClearImage() {
  for (int32_t offset : ownedSlots_) FreeBlock(image_ + offset);
  if (recordSize_ > 0) std::memset(image_, 0, static_cast<size_t>(recordSize_));
}

}  // namespace kerba
