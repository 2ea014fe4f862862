// Record entries and the slot routines that free, copy and measure record data.
//
// A record's data is a block of RecordSize bytes (see KerbaField.h). A String
// slot holds a pointer to an owned block: the text and a zero byte; a BLOB-kind
// slot holds a pointer to an owned block of bytes followed by its 32-bit length.
// A nil pointer is an empty value. Owned blocks and record data blocks are
// allocated with AllocateBlock (std::calloc) and freed with ReleaseBlock
// (std::free); whoever writes a slot must use these two.
//
// Slots lie at arbitrary byte offsets, so every access goes through memcpy.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "storage/KerbaField.h"

namespace kerba {

static_assert(std::endian::native == std::endian::little,
              "record slots hold little-endian values as the table files do");

enum TKerbaRecordState : uint8_t {
  rsUnchanged = 0,  // as read or as at the last commit
  rsModified = 1,   // changed since the last commit; SavedData holds the earlier values
  rsInserted = 2,   // added since the last commit
  rsDeleted = 3,    // deleted since the last commit; Data kept so that it can be undone
  rsDiscarded = 4,  // gone for good; Data and SavedData are nil; a tombstone in the list
};

// One record of a record store. The store owns Data and SavedData.
struct TKerbaRecord {
  uint8_t* Data = nullptr;
  uint8_t* SavedData = nullptr;  // the values of the last commit, made on the first change
  void* UserData = nullptr;      // belongs to the store's user; handed back on discard
  TKerbaRecordState State = rsUnchanged;
  uint32_t StoredSize = 0;       // bytes the record takes in a table file
};

inline bool IsLiveState(TKerbaRecordState state) {
  return state != rsDeleted && state != rsDiscarded;
}

// ---- Raw slot access --------------------------------------------------------

template <typename T>
inline T LoadSlot(const uint8_t* slot) {
  T value;
  std::memcpy(&value, slot, sizeof value);
  return value;
}

template <typename T>
inline void StoreSlot(uint8_t* slot, T value) {
  std::memcpy(slot, &value, sizeof value);
}

// The pointer of a String or BLOB-kind slot.
inline uint8_t* SlotPointer(const uint8_t* slot) { return LoadSlot<uint8_t*>(slot); }
inline void SetSlotPointer(uint8_t* slot, const void* block) {
  StoreSlot<const void*>(slot, block);
}
// The length of a BLOB-kind slot.
inline int32_t SlotBlobLength(const uint8_t* slot) {
  return LoadSlot<int32_t>(slot + kBlobLengthOffset);
}
inline void SetSlotBlobLength(uint8_t* slot, int32_t length) {
  StoreSlot<int32_t>(slot + kBlobLengthOffset, length);
}

// ---- Blocks -----------------------------------------------------------------

// A zero-filled block of size bytes (at least one byte is allocated); throws
// std::bad_alloc when memory runs out.
uint8_t* AllocateBlock(size_t size);
// An uninitialised block, for bytes that are overwritten at once.
uint8_t* AllocateRawBlock(size_t size);
void ReleaseBlock(void* block);
// A fresh record data block of recordSize zero bytes.
inline uint8_t* AllocateRecordData(int32_t recordSize) {
  return AllocateBlock(recordSize > 0 ? static_cast<size_t>(recordSize) : 0);
}

// ---- Slot routines -----------------------------------------------------------

// The number of bytes before the first zero byte; 0 for nil.
size_t SafeTextLength(const void* text);
// The text length of a SmallStr slot: up to its first zero byte, at most the
// slot width (a slot filled to its last byte has no terminating zero).
size_t SmallStrLength(const uint8_t* slot, const TKerbaField& field);
// The text of a String slot; empty for nil.
std::string_view SlotText(const uint8_t* slot);
// The text of a SmallStr slot.
std::string_view SmallStrText(const uint8_t* slot, const TKerbaField& field);

// Frees the block a String or BLOB-kind slot points to and sets the pointer nil;
// the length of a BLOB-kind slot stays as it was.
void FreeBlock(uint8_t* slot);
// Target gets its own copy of the source text; an empty text leaves it nil.
void DuplicateText(const uint8_t* sourceSlot, uint8_t* targetSlot);
// Target gets its own copy of the source bytes and length; an empty value
// leaves its pointer nil.
void DuplicateBlob(const uint8_t* sourceSlot, uint8_t* targetSlot);
// Stores a text into a String slot as an owned block (nil for an empty text).
void SetSlotText(uint8_t* slot, std::string_view text);
// Stores bytes into a BLOB-kind slot as an owned block (nil and 0 when empty).
void SetSlotBlob(uint8_t* slot, const void* bytes, int32_t length);

// Deep copy of record data: owned blocks are duplicated, other slots copied.
void CopyRecordData(const TKerbaFieldList& fields, const uint8_t* source, uint8_t* target);
// A new record data block of recordSize bytes holding a deep copy of source;
// nothing is left allocated when memory runs out on the way.
uint8_t* DuplicateRecordData(const TKerbaFieldList& fields, int32_t recordSize, const uint8_t* source);
// Frees the owned blocks of every String and BLOB-kind slot (nothing for nil data).
void FreeOwnedValues(const TKerbaFieldList& fields, uint8_t* data);
// FreeOwnedValues, then frees the data block itself and sets data to nil.
void FreeRecordData(const TKerbaFieldList& fields, uint8_t*& data);

// True when the slot holds no value: all zero bytes, or a nil pointer for the
// kinds with an owned block.
bool IsSlotEmpty(const uint8_t* slot, const TKerbaField& field);

}  // namespace kerba
