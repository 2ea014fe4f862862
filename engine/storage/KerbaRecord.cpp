/*
 * Allocates and frees the blocks that record data and owned slot values live in, and reads,
 * stores, copies and frees String and BLOB-kind slots. The slot setters and copiers release
 * whatever block the target held before storing, and allocate a new block only when there is
 * something to keep, so an empty value is a nil pointer. CopyRecordData walks the field list to
 * deep-copy a record; DuplicateRecordData and FreeRecordData add the allocation and release of the
 * record block itself.
 */
#include "storage/KerbaRecord.h"

#include <cstdlib>
#include <new>

namespace kerba {

uint8_t* AllocateBlock(size_t size) {
  // A size of zero is rounded up to one byte so that a null result always means memory ran out.
  void* block = std::calloc(size == 0 ? 1 : size, 1);
  if (block == nullptr) throw std::bad_alloc();
  return static_cast<uint8_t*>(block);
}

uint8_t* AllocateRawBlock(size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return static_cast<uint8_t*>(block);
}

void ReleaseBlock(void* block) { std::free(block); }

size_t SafeTextLength(const void* text) {
  return text == nullptr ? 0 : std::strlen(static_cast<const char*>(text));
}

size_t SmallStrLength(const uint8_t* slot, const TKerbaField& field) {
  const void* zero = std::memchr(slot, 0, field.Width);
  // Example: a slot of width 10 holding "abc" and zeros gives 3; ten non-zero bytes give 10.
  return zero == nullptr ? field.Width : static_cast<size_t>(static_cast<const uint8_t*>(zero) - slot);
}

std::string_view SlotText(const uint8_t* slot) {
  const char* text = reinterpret_cast<const char*>(SlotPointer(slot));
  return text == nullptr ? std::string_view() : std::string_view(text);
}

std::string_view SmallStrText(const uint8_t* slot, const TKerbaField& field) {
  return std::string_view(reinterpret_cast<const char*>(slot), SmallStrLength(slot, field));
}

void FreeBlock(uint8_t* slot) {
  uint8_t* block = SlotPointer(slot);
  if (block != nullptr) {
    ReleaseBlock(block);
    SetSlotPointer(slot, nullptr);
  }
}

void DuplicateText(const uint8_t* sourceSlot, uint8_t* targetSlot) {
  if (sourceSlot == targetSlot) return;  // a slot copied onto itself keeps its block
  FreeBlock(targetSlot);
  const uint8_t* text = SlotPointer(sourceSlot);
  size_t length = SafeTextLength(text);
  // FreeBlock has already set the target nil, so an empty or nil source leaves it empty.
  if (length == 0) return;
  uint8_t* copy = AllocateRawBlock(length + 1);
  std::memcpy(copy, text, length);
  copy[length] = 0;
  SetSlotPointer(targetSlot, copy);
}

void DuplicateBlob(const uint8_t* sourceSlot, uint8_t* targetSlot) {
  if (sourceSlot == targetSlot) return;
  FreeBlock(targetSlot);
  const uint8_t* bytes = SlotPointer(sourceSlot);
  int32_t length = SlotBlobLength(sourceSlot);
  // A nil pointer and a length of zero or less both become the empty value; the pointer is already
  // nil from FreeBlock.
  if (bytes == nullptr || length <= 0) {
    SetSlotBlobLength(targetSlot, 0);
    return;
  }
  uint8_t* copy = AllocateRawBlock(static_cast<size_t>(length));
  std::memcpy(copy, bytes, static_cast<size_t>(length));
  SetSlotPointer(targetSlot, copy);
  SetSlotBlobLength(targetSlot, length);
}

void SetSlotText(uint8_t* slot, std::string_view text) {
  FreeBlock(slot);
  size_t length = text.size();
  // The block is read back as zero-terminated text, so the text is cut at its first zero byte:
  // "ab\0cd" stores "ab".
  if (const void* zero = std::memchr(text.data(), 0, length)) {
    length = static_cast<size_t>(static_cast<const char*>(zero) - text.data());
  }
  if (length == 0) return;
  uint8_t* copy = AllocateRawBlock(length + 1);
  std::memcpy(copy, text.data(), length);
  copy[length] = 0;
  SetSlotPointer(slot, copy);
}

void SetSlotBlob(uint8_t* slot, const void* bytes, int32_t length) {
  FreeBlock(slot);
  // FreeBlock leaves the length in place, so it is cleared before the early return.
  SetSlotBlobLength(slot, 0);
  if (bytes == nullptr || length <= 0) return;
  uint8_t* copy = AllocateRawBlock(static_cast<size_t>(length));
  std::memcpy(copy, bytes, static_cast<size_t>(length));
  SetSlotPointer(slot, copy);
  SetSlotBlobLength(slot, length);
}

void CopyRecordData(const TKerbaFieldList& fields, const uint8_t* source, uint8_t* target) {
  if (source == target || source == nullptr || target == nullptr) return;
  for (const auto& field : fields) {
    const uint8_t* from = source + field->Offset;
    uint8_t* to = target + field->Offset;
    // Owned blocks are duplicated so that source and target never share one; other kinds are
    // copied byte for byte over the field's width.
    if (field->Kind == TKerbaFieldKind::String) {
      DuplicateText(from, to);
    } else if (IsBlobKind(field->Kind)) {
      DuplicateBlob(from, to);
    } else {
      std::memcpy(to, from, field->Width);
    }
  }
}

uint8_t* DuplicateRecordData(const TKerbaFieldList& fields, int32_t recordSize, const uint8_t* source) {
  uint8_t* copy = AllocateRecordData(recordSize);
  try {
    CopyRecordData(fields, source, copy);
  } catch (...) {
    FreeRecordData(fields, copy);
    throw;
  }
  return copy;
}

void FreeOwnedValues(const TKerbaFieldList& fields, uint8_t* data) {
  if (data == nullptr) return;
  for (const auto& field : fields) {
    if (HasOwnedBlock(field->Kind)) FreeBlock(data + field->Offset);
  }
}

void FreeRecordData(const TKerbaFieldList& fields, uint8_t*& data) {
  if (data == nullptr) return;
  FreeOwnedValues(fields, data);
  ReleaseBlock(data);
  data = nullptr;
}

bool IsSlotEmpty(const uint8_t* slot, const TKerbaField& field) {
  // Only the pointer counts for these kinds; a BLOB's length bytes are not looked at.
  if (HasOwnedBlock(field.Kind)) return SlotPointer(slot) == nullptr;
  for (uint16_t i = 0; i < field.Width; ++i) {
    if (slot[i] != 0) return false;
  }
  return true;
}

}  // namespace kerba
