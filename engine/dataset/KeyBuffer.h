// A key buffer: a record image that holds key values, with the key fields a
// comparison walks and how many of them take part.
//
// Every open dataset has four: the index key (IndexFieldNames), the search key,
// and the start and end of its range. The image has the store's record layout
// and owns the text and BLOB blocks its slots point to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/KerbaCompare.h"

namespace kerba {

class TField;

enum TKeyBufferKind : uint8_t { kbIndex = 0, kbSearch = 1, kbRangeStart = 2, kbRangeEnd = 3 };
constexpr int kKeyBufferCount = 4;

class TKeyBuffer {
 public:
  // A zero-filled image of recordSize bytes; ownedSlots are the offsets of the
  // slots that point to owned blocks.
  TKeyBuffer(TKeyBufferKind kind, int32_t recordSize, const std::vector<int32_t>& ownedSlots);
  ~TKeyBuffer();
  TKeyBuffer(const TKeyBuffer&) = delete;
  TKeyBuffer& operator=(const TKeyBuffer&) = delete;

  TKeyBufferKind Kind() const { return kind_; }
  uint8_t* Image() { return image_; }
  const uint8_t* Image() const { return image_; }

  // Frees the owned blocks and zero-fills the image.
  void ClearImage();

  // The names the key fields were resolved from. StoreKeys point into the
  // store's field descriptions: they are valid until the store is cleared or
  // reloaded, and must then be resolved again from these names.
  std::string FieldNames;
  KeyFieldList StoreKeys;        // the key fields as the store's descriptions
  std::vector<TField*> Fields;   // the same fields as the framework's objects
  int CompareCount = 0;          // leading key fields that take part in comparisons

 private:
  TKeyBufferKind kind_;
  int32_t recordSize_;
  std::vector<int32_t> ownedSlots_;
  uint8_t* image_;
};

}  // namespace kerba
