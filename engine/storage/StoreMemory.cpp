// Where the record store keeps record data and values: blocks of its arena,
// and BLOB values that still point into the image they were read from.
//
// The image a table was read from is kept by the store while values point into
// it and is never written to, so such a value is copied only when a record is
// stored with a new value (copy on write); a saved copy of the record or a
// revert shares it. The store's data blocks are released only here, never by
// the heap routines of KerbaRecord.h, which serve the dataset's own buffers.
// (A heap block that a caller puts into a slot of the store is freed as one.)
#include <cstring>

#include "storage/KerbaCursor.h"

namespace kerba {

bool TKerbaCursor::InImage(const void* block) const { return image_ != nullptr && image_->Holds(block); }

uint8_t* TKerbaCursor::NewData() {
  return arena_.AllocateZeroed(recordSize_ > 0 ? static_cast<size_t>(recordSize_) : 0);
}

uint8_t* TKerbaCursor::CopyText(const uint8_t* text, size_t length) {
  uint8_t* block = arena_.Allocate(length + 1);
  std::memcpy(block, text, length);
  block[length] = 0;
  return block;
}

uint8_t* TKerbaCursor::CopyBytes(const uint8_t* bytes, size_t length) {
  uint8_t* block = arena_.Allocate(length);
  std::memcpy(block, bytes, length);
  return block;
}

void TKerbaCursor::ReleaseValue(uint8_t* slot, const TKerbaField& field) {
  uint8_t* block = SlotPointer(slot);
  if (block == nullptr) return;
  SetSlotPointer(slot, nullptr);
  if (InImage(block)) return;
  // A block a caller put into a slot of the store itself is a heap block.
  if (!arena_.Owns(block)) {
    ReleaseBlock(block);
    return;
  }
  const size_t size = field.Kind == TKerbaFieldKind::String
                          ? SafeTextLength(block) + 1
                          : static_cast<size_t>(std::max(SlotBlobLength(slot), 0));
  arena_.Release(block, size);
}

void TKerbaCursor::FreeData(uint8_t*& data) {
  if (data == nullptr) return;
  for (const auto& field : fields_) {
    if (HasOwnedBlock(field->Kind)) ReleaseValue(data + field->Offset, *field);
  }
  if (arena_.Owns(data)) {
    arena_.Release(data, recordSize_ > 0 ? static_cast<size_t>(recordSize_) : 0);
  } else {
    ReleaseBlock(data);
  }
  data = nullptr;
}

void TKerbaCursor::ReleaseForeignBlocks(uint8_t*& data) {
  if (data == nullptr) return;
  for (const auto& field : fields_) {
    if (!HasOwnedBlock(field->Kind)) continue;
    uint8_t* block = SlotPointer(data + field->Offset);
    if (block != nullptr && !InImage(block) && !arena_.Owns(block)) ReleaseBlock(block);
  }
  if (!arena_.Owns(data)) ReleaseBlock(data);
  data = nullptr;
}

void TKerbaCursor::CopyValues(const uint8_t* source, uint8_t* target) {
  if (source == target || source == nullptr || target == nullptr) return;
  for (const auto& fieldPtr : fields_) {
    const TKerbaField& field = *fieldPtr;
    const uint8_t* from = source + field.Offset;
    uint8_t* to = target + field.Offset;
    if (field.Kind == TKerbaFieldKind::String) {
      ReleaseValue(to, field);
      const uint8_t* text = SlotPointer(from);
      const size_t length = SafeTextLength(text);
      if (length > 0) SetSlotPointer(to, CopyText(text, length));
    } else if (IsBlobKind(field.Kind)) {
      ReleaseValue(to, field);
      const uint8_t* bytes = SlotPointer(from);
      const int32_t length = SlotBlobLength(from);
      SetSlotBlobLength(to, 0);
      if (bytes == nullptr || length <= 0) continue;
      // Bytes of the image are never changed: the copy may share them.
      SetSlotPointer(to, InImage(bytes) ? bytes : CopyBytes(bytes, static_cast<size_t>(length)));
      SetSlotBlobLength(to, length);
    } else {
      std::memcpy(to, from, field.Width);
    }
  }
}

uint8_t* TKerbaCursor::DuplicateData(const uint8_t* source) {
  uint8_t* copy = NewData();
  try {
    CopyValues(source, copy);
  } catch (...) {
    FreeData(copy);
    throw;
  }
  return copy;
}

void TKerbaCursor::LetGoOfImage() {
  if (image_ == nullptr) return;
  ++generation_;
  for (TKerbaRecord* entry : records_) {
    for (uint8_t* data : {entry->Data, entry->SavedData}) {
      if (data == nullptr) continue;
      for (const auto& field : fields_) {
        if (!IsBlobKind(field->Kind)) continue;
        uint8_t* slot = data + field->Offset;
        const uint8_t* bytes = SlotPointer(slot);
        if (InImage(bytes)) SetSlotPointer(slot, CopyBytes(bytes, static_cast<size_t>(SlotBlobLength(slot))));
      }
    }
  }
  image_.reset();
}

}  // namespace kerba
