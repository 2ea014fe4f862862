#include "storage/KerbaSortKey.h"

#include <bit>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/Cp1251.h"

namespace kerba {

namespace {

// A number's bytes, most significant first, with the sign bit turned so that
// negative numbers order first.
template <typename T>
size_t PutSigned(uint8_t* out, T value) {
  using U = std::make_unsigned_t<T>;
  U bits = static_cast<U>(value) ^ (U{1} << (sizeof(T) * 8 - 1));
  for (size_t i = sizeof(T); i-- > 0;) {
    out[i] = static_cast<uint8_t>(bits);
    bits = static_cast<U>(bits >> 8);
  }
  return sizeof(T);
}

// A double's bytes in numeric order: positive numbers with the sign bit set,
// negative ones with every bit turned; -0 is 0. False for a NaN.
bool PutDouble(uint8_t* out, double value) {
  if (std::isnan(value)) return false;
  if (value == 0) value = 0;
  uint64_t bits = std::bit_cast<uint64_t>(value);
  bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
  for (size_t i = 8; i-- > 0;) {
    out[i] = static_cast<uint8_t>(bits);
    bits >>= 8;
  }
  return true;
}

// A text's characters (or their collation ranks) and a closing zero byte:
// none of them is zero, so a shorter text that is the start of a longer one
// orders first, and the empty text before all.
size_t PutText(uint8_t* out, const uint8_t* text, size_t length, bool caseInsensitive) {
  if (caseInsensitive) {
    const uint8_t* ranks = CollationRanks();
    for (size_t i = 0; i < length; ++i) out[i] = ranks[text[i]];
  } else {
    std::memcpy(out, text, length);
  }
  out[length] = 0;
  return length + 1;
}

// The length of a Memo value up to its first zero byte.
size_t MemoTextLength(const uint8_t* bytes, int32_t length) {
  const void* zero = std::memchr(bytes, 0, static_cast<size_t>(length));
  return zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes) : static_cast<size_t>(length);
}

// The most bytes one field's key takes, before its text is measured.
constexpr size_t kFixedMost = 1 + 8;

// Appends one field's key; the number of bytes, or -1 for a value without one.
long PutField(TSortKeyBytes& out, const uint8_t* slot, const TKerbaField& field, bool caseInsensitive) {
  uint8_t* at = out.Reserve(kFixedMost);
  switch (field.Kind) {
    case TKerbaFieldKind::SmallInt:
      return static_cast<long>(PutSigned(at, LoadSlot<int16_t>(slot)));
    case TKerbaFieldKind::Integer:
    case TKerbaFieldKind::Date:
    case TKerbaFieldKind::Time:
    case TKerbaFieldKind::AutoInc:
      return static_cast<long>(PutSigned(at, LoadSlot<int32_t>(slot)));
    case TKerbaFieldKind::Int64:
      return static_cast<long>(PutSigned(at, LoadSlot<int64_t>(slot)));
    case TKerbaFieldKind::Double:
    case TKerbaFieldKind::Currency:
    case TKerbaFieldKind::DateTime:
      return PutDouble(at, LoadSlot<double>(slot)) ? 8 : -1;
    case TKerbaFieldKind::Boolean:
      at[0] = LoadSlot<int16_t>(slot) != 0 ? 0 : 1;  // true orders first
      return 1;
    case TKerbaFieldKind::SmallStr: {
      const size_t length = SmallStrLength(slot, field);
      size_t put = 0;
      // Right-justified texts (numbers kept as text) order by length first;
      // a slot is at most 201 bytes wide.
      at = out.Reserve(length + 2);
      if (field.Alignment == 1) at[put++] = static_cast<uint8_t>(length);
      return static_cast<long>(put + PutText(at + put, slot, length, caseInsensitive));
    }
    case TKerbaFieldKind::String: {
      // No text (0 0) orders before the empty text (0 1), and both before
      // every other text, whose first byte is never zero.
      const uint8_t* text = SlotPointer(slot);
      const size_t length = SafeTextLength(text);
      if (length == 0) {
        at[0] = 0;
        at[1] = text == nullptr ? 0 : 1;
        return 2;
      }
      at = out.Reserve(length + 1);
      return static_cast<long>(PutText(at, text, length, caseInsensitive));
    }
    case TKerbaFieldKind::Memo:
    case TKerbaFieldKind::FmtMemo: {
      // No value; then values whose length is not above 0, by length; then
      // the texts.
      const uint8_t* bytes = SlotPointer(slot);
      if (bytes == nullptr) {
        at[0] = 0;
        return 1;
      }
      const int32_t length = SlotBlobLength(slot);
      if (length <= 0) {
        at[0] = 1;
        return static_cast<long>(1 + PutSigned(at + 1, length));
      }
      const size_t textLength = MemoTextLength(bytes, length);
      at = out.Reserve(textLength + 2);
      at[0] = 2;
      return static_cast<long>(1 + PutText(at + 1, bytes, textLength, caseInsensitive));
    }
    case TKerbaFieldKind::Unknown:
    case TKerbaFieldKind::BLOB:
    case TKerbaFieldKind::Graphic:
      break;  // always equal: no bytes
  }
  return 0;
}

}  // namespace

TSortKeyBytes::~TSortKeyBytes() { std::free(bytes_); }

uint8_t* TSortKeyBytes::Reserve(size_t count) {
  if (capacity_ < size_ + count) {
    const size_t capacity = std::max(capacity_ * 2, size_ + count + 4096);
    auto* bytes = static_cast<uint8_t*>(std::realloc(bytes_, capacity));
    if (bytes == nullptr) throw std::bad_alloc();
    bytes_ = bytes;
    capacity_ = capacity;
  }
  return bytes_ + size_;
}

bool AppendSortKey(TSortKeyBytes& out, const uint8_t* data, const KeyFieldList& keys, bool caseInsensitive,
                   bool descending) {
  const size_t start = out.Size();
  for (const TKerbaField* field : keys) {
    const long put = PutField(out, data + field->Offset, *field, caseInsensitive);
    if (put < 0) {
      out.Truncate(start);
      return false;
    }
    if (descending) {
      uint8_t* at = out.Reserve(0);
      for (long i = 0; i < put; ++i) at[i] = static_cast<uint8_t>(~at[i]);
    }
    out.Commit(static_cast<size_t>(put));
  }
  return true;
}

}  // namespace kerba
