// Sort keys: a record's key values turned into bytes that order under memcmp
// exactly as CompareFieldValues orders the values.
//
// Each field's value becomes a run of bytes that no other value's run begins
// with (texts end in a zero byte they never hold inside, numbers take a fixed
// width), so the runs of a key field list, written one after another, order
// as the fields compare one after another, and two keys are equal exactly
// when CompareKeys would call the records equal. Descending fields have every
// byte of their run turned round. The case-insensitive collation writes each
// character's collation rank in place of the character.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/KerbaCompare.h"

namespace kerba {

// A growing run of key bytes; the key of one record after the other. Its
// room is taken uninitialised and grown in place where the system can.
class TSortKeyBytes {
 public:
  TSortKeyBytes() = default;
  TSortKeyBytes(const TSortKeyBytes&) = delete;
  TSortKeyBytes& operator=(const TSortKeyBytes&) = delete;
  ~TSortKeyBytes();

  size_t Size() const { return size_; }
  const uint8_t* Data() const { return bytes_; }
  // Room for count more bytes after Size(); the pointer stays valid until
  // the next Reserve. Throws std::bad_alloc when memory runs out.
  uint8_t* Reserve(size_t count);
  void Commit(size_t count) { size_ += count; }
  void Truncate(size_t size) { size_ = size; }

 private:
  uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Appends the sort key of the record data over keys. False, with out as it
// was, when a value has no place in a total order (a NaN, which compares
// equal to every number). REQUIRES: data not nil.
bool AppendSortKey(TSortKeyBytes& out, const uint8_t* data, const KeyFieldList& keys, bool caseInsensitive,
                   bool descending);

}  // namespace kerba
