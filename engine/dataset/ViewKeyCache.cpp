#include "dataset/ViewKeyCache.h"

#include <algorithm>
#include <cstring>

#include "storage/KerbaViewSearch.h"

namespace kerba {

namespace {

constexpr size_t kSampleStep = 64;

// Whether a field orders as its ordinals do.
bool HasOrdinal(const TKerbaField& field) {
  switch (field.Kind) {
    case TKerbaFieldKind::SmallInt:
    case TKerbaFieldKind::Integer:
    case TKerbaFieldKind::Date:
    case TKerbaFieldKind::Time:
    case TKerbaFieldKind::AutoInc:
    case TKerbaFieldKind::Int64:
    case TKerbaFieldKind::String:
      return true;
    case TKerbaFieldKind::SmallStr:
      return field.Alignment != 1;  // right-justified texts order by length first
    default:
      return false;
  }
}

uint64_t SignedOrdinal(int64_t value) { return static_cast<uint64_t>(value) ^ (uint64_t{1} << 63); }

// The first eight bytes of a text, the first one highest; shorter texts are
// padded with zeros, which order before every character of a text.
uint64_t TextOrdinal(const char* text, size_t length) {
  uint64_t ordinal = 0;
  const size_t n = std::min<size_t>(length, 8);
  for (size_t i = 0; i < 8; ++i)
    ordinal = (ordinal << 8) | (i < n ? static_cast<unsigned char>(text[i]) : 0u);
  return ordinal;
}

// A value's ordinal: a < b as the field compares implies ordinal(a) <= ordinal(b).
// Nil data (a record gone since the view was built) orders first.
uint64_t Ordinal(const uint8_t* data, const TKerbaField& field) {
  if (data == nullptr) return 0;
  const uint8_t* slot = data + field.Offset;
  switch (field.Kind) {
    case TKerbaFieldKind::SmallInt:
      return SignedOrdinal(LoadSlot<int16_t>(slot));
    case TKerbaFieldKind::Int64:
      return SignedOrdinal(LoadSlot<int64_t>(slot));
    case TKerbaFieldKind::String: {
      const std::string_view text = SlotText(slot);
      return TextOrdinal(text.data(), text.size());
    }
    case TKerbaFieldKind::SmallStr: {
      const std::string_view text = SmallStrText(slot, field);
      return TextOrdinal(text.data(), text.size());
    }
    default:
      return SignedOrdinal(LoadSlot<int32_t>(slot));
  }
}

const uint8_t* DataAt(std::span<TKerbaRecord* const> view, size_t index) {
  const TKerbaRecord* record = view[index];
  return record != nullptr ? record->Data : nullptr;
}

uint64_t RecordOrdinal(std::span<TKerbaRecord* const> view, size_t index, const TKerbaField& field) {
  return Ordinal(DataAt(view, index), field);
}

}  // namespace

void TViewKeyCache::Build(std::span<TKerbaRecord* const> view, const TKerbaField& field) {
  ordinals_.resize(view.size());
  for (size_t i = 0; i < view.size(); ++i) ordinals_[i] = RecordOrdinal(view, i, field);
  samples_.clear();
  for (size_t i = 0; i < view.size(); i += kSampleStep) samples_.push_back(ordinals_[i]);
  field_ = &field;
  built_ = true;
}

void TViewKeyCache::EqualRange(uint64_t ordinal, size_t& first, size_t& last) const {
  // The sample narrows each bound to one stretch of kSampleStep ordinals.
  const auto bound = [&](bool upper) {
    const auto sample = upper ? std::upper_bound(samples_.begin(), samples_.end(), ordinal)
                              : std::lower_bound(samples_.begin(), samples_.end(), ordinal);
    const size_t block = static_cast<size_t>(sample - samples_.begin());
    const size_t from = block == 0 ? 0 : (block - 1) * kSampleStep;
    const size_t to = std::min(ordinals_.size(), block * kSampleStep + 1);
    const auto begin = ordinals_.begin() + static_cast<ptrdiff_t>(from);
    const auto end = ordinals_.begin() + static_cast<ptrdiff_t>(to);
    const auto at = upper ? std::upper_bound(begin, end, ordinal) : std::lower_bound(begin, end, ordinal);
    return static_cast<size_t>(at - ordinals_.begin());
  };
  first = bound(false);
  last = bound(true);
}

int TViewKeyCache::Find(std::span<TKerbaRecord* const> view, const uint8_t* key, const KeyFieldList& keys,
                        int count) {
  if (keys.empty() || count < 1 || key == nullptr || !HasOrdinal(*keys[0])) return kUnknown;
  const TKerbaField& field = *keys[0];
  const size_t n = view.size();
  if (!built_ || field_ != &field || ordinals_.size() != n) {
    built_ = false;
    // Copying the keys costs about as much as a few thousand searches of a
    // large view; a view that is searched only now and then is never copied.
    if (++unserved_ < std::max<int>(16, static_cast<int>(n / 128))) return kUnknown;
    Build(view, field);
  }

  const uint64_t ordinal = Ordinal(key, field);
  size_t first, last;
  EqualRange(ordinal, first, last);
  int found = -1;
  bool proven;
  if (first == last) {
    // Nothing holds the ordinal, if the records on either side agree.
    proven = (first == 0 || RecordOrdinal(view, first - 1, field) < ordinal) &&
             (first == n || RecordOrdinal(view, first, field) > ordinal);
  } else {
    // The record before the range is read at the same time as the range.
    if (first > 0) __builtin_prefetch(DataAt(view, first - 1));
    // A record that equals the key, after one that is smaller, is the first
    // such record of a sorted view, whatever the copy says.
    found = FindKeyBinary(view.first(last), static_cast<int>(first), key, keys, count, false);
    proven = found >= 0 &&
             (found == 0 || CompareKeys(DataAt(view, static_cast<size_t>(found) - 1), key, keys, count) < 0);
  }
  if (!proven) {
    built_ = false;
    unserved_ = 0;
    return kUnknown;
  }
  unserved_ = 0;
  return found;
}

}  // namespace kerba
