#include "dataset/ViewKeyCache.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "storage/KerbaViewSearch.h"

namespace kerba {

namespace {

// Records read ahead of the one whose prefix is taken, while the copy is made.
constexpr size_t kAhead = 64;

const uint8_t* DataAt(std::span<TKerbaRecord* const> view, size_t index) {
  const TKerbaRecord* record = view[index];
  return record != nullptr ? record->Data : nullptr;
}

constexpr uint64_t kPad = std::numeric_limits<uint64_t>::max();

// How many of the node's entries are below prefix.
size_t CountBelow(const uint64_t* node, uint64_t prefix) {
  size_t below = 0;
  for (size_t i = 0; i < TViewKeyCache::kNode; ++i) below += node[i] < prefix ? 1 : 0;
  return below;
}

// Every bit of the prefix moves the slot: a text's prefix holds letters in
// most of its bytes, so no few bits of it may decide alone.
uint64_t SlotOf(uint64_t prefix, size_t mask) {
  prefix ^= prefix >> 31;
  prefix *= 0x9E3779B97F4A7C15ull;
  return (prefix ^ prefix >> 29) & mask;
}

// Pads a level to whole nodes.
void PadLevel(std::vector<uint64_t>& level) {
  level.resize((level.size() + TViewKeyCache::kNode - 1) / TViewKeyCache::kNode * TViewKeyCache::kNode, kPad);
}

// The prefixes of the view's records, in view order; false when a record has
// no values. The records lie scattered in view order: the first pass takes
// the data addresses, the second the prefixes, each asking for its reads well
// ahead so that many are under way at once.
bool ViewPrefixes(std::span<TKerbaRecord* const> view, const TKerbaField& field, std::vector<uint64_t>& out) {
  const size_t n = view.size();
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(view[i + kAhead]);
    out[i] = reinterpret_cast<uintptr_t>(DataAt(view, i));
    if (out[i] == 0) return false;
  }
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(reinterpret_cast<const uint8_t*>(out[i + kAhead]) + field.Offset);
    if (field.Kind == TKerbaFieldKind::String && i + kAhead / 2 < n) {
      // The text, once the slot that points to it has arrived.
      const auto* ahead = reinterpret_cast<const uint8_t*>(out[i + kAhead / 2]);
      __builtin_prefetch(SlotPointer(ahead + field.Offset));
    }
    out[i] = KeyPrefix(reinterpret_cast<const uint8_t*>(out[i]), field);
  }
  return true;
}

}  // namespace

void TViewKeyCache::Clear() {
  levels_ = {};
  slots_ = TLargeBlock();
  capacity_ = 0;
  built_ = false;
}

void TViewKeyCache::BuildHash(std::span<TKerbaRecord* const> view) {
  const std::vector<uint64_t>& prefixes = levels_[0];
  size_t runs = 1;
  for (size_t i = 1; i < size_; ++i) runs += prefixes[i] != prefixes[i - 1] ? 1 : 0;
  size_t capacity = 16;
  while (capacity < 2 * runs) capacity *= 2;
  slots_ = TLargeBlock(capacity * sizeof(TSlot));
  auto* slots = reinterpret_cast<TSlot*>(slots_.Data());
  std::memset(slots, 0, capacity * sizeof(TSlot));
  const size_t mask = capacity - 1;
  for (size_t first = 0; first < size_;) {
    size_t last = first + 1;
    while (last < size_ && prefixes[last] == prefixes[first]) ++last;
    size_t at = SlotOf(prefixes[first], mask);
    while (slots[at].Count != 0) at = (at + 1) & mask;
    slots[at] = TSlot{prefixes[first], view[first], DataAt(view, first), static_cast<uint32_t>(first),
                      static_cast<uint32_t>(last - first)};
    first = last;
  }
  capacity_ = capacity;
}

const TViewKeyCache::TSlot* TViewKeyCache::HashLookup(uint64_t prefix) const {
  const auto* slots = reinterpret_cast<const TSlot*>(slots_.Data());
  const size_t mask = capacity_ - 1;
  for (size_t at = SlotOf(prefix, mask);; at = (at + 1) & mask) {
    const TSlot& slot = slots[at];
    if (slot.Count == 0) return nullptr;
    if (slot.Prefix == prefix) return &slot;
  }
}

void TViewKeyCache::Adopt(std::vector<uint64_t> prefixes, const TKerbaField& field, uint64_t storeGeneration,
                          uint64_t viewVersion) {
  adopted_ = std::move(prefixes);
  adoptedField_ = &field;
  adoptedByLength_ = OrdersByLength(field);
  adoptedGeneration_ = storeGeneration;
  adoptedVersion_ = viewVersion;
}

bool TViewKeyCache::Current(const TKerbaField& field, size_t size, uint64_t storeGeneration,
                            uint64_t viewVersion) const {
  return built_ && field_ == &field && kind_ == field.Kind && byLength_ == OrdersByLength(field) &&
         offset_ == field.Offset && size_ == size && storeGeneration_ == storeGeneration &&
         viewVersion_ == viewVersion;
}

void TViewKeyCache::Build(std::span<TKerbaRecord* const> view, const TKerbaField& field, uint64_t storeGeneration,
                          uint64_t viewVersion) {
  Clear();
  const size_t n = view.size();
  std::vector<uint64_t> prefixes;
  // The prefixes the view's sort left are those of this view when nothing
  // has changed since.
  if (adoptedField_ == &field && adoptedByLength_ == OrdersByLength(field) && adoptedGeneration_ == storeGeneration &&
      adoptedVersion_ == viewVersion && adopted_.size() == n)
    prefixes.swap(adopted_);
  adopted_ = {};
  adoptedField_ = nullptr;
  if (n == 0 || n >= std::numeric_limits<uint32_t>::max()) return;
  if (prefixes.empty() && !ViewPrefixes(view, field, prefixes)) return;
  for (size_t i = 1; i < n; ++i) {
    // A view out of the order the cache relies on gets no copy.
    if (prefixes[i] < prefixes[i - 1]) return;
  }
  // Each level above the prefixes holds the last entry of every node of the
  // level below, up to a level of one node.
  PadLevel(prefixes);
  levels_.push_back(std::move(prefixes));
  while (levels_.back().size() > kNode) {
    const std::vector<uint64_t>& below = levels_.back();
    std::vector<uint64_t> level(below.size() / kNode);
    for (size_t j = 0; j < level.size(); ++j) level[j] = below[j * kNode + kNode - 1];
    PadLevel(level);
    levels_.push_back(std::move(level));
  }
  field_ = &field;
  kind_ = field.Kind;
  byLength_ = OrdersByLength(field);
  offset_ = field.Offset;
  size_ = n;
  storeGeneration_ = storeGeneration;
  viewVersion_ = viewVersion;
  built_ = true;
}

size_t TViewKeyCache::LowerBound(uint64_t prefix) const {
  // From the top node down: in each node the first entry not below prefix
  // names the node of the level below that holds the first such prefix.
  size_t node = 0;
  for (size_t l = levels_.size(); l-- > 0;) {
    node = node * kNode + CountBelow(levels_[l].data() + node * kNode, prefix);
    // Past the level's last entry (into its padding): above every prefix.
    const size_t entries = l == 0 ? size_ : levels_[l - 1].size() / kNode;
    if (node >= entries) return size_;
  }
  return node;
}

int TViewKeyCache::Find(std::span<TKerbaRecord* const> view, const uint8_t* key, const KeyFieldList& keys,
                        int count, uint64_t storeGeneration, uint64_t viewVersion) {
  if (keys.empty() || count < 1 || key == nullptr || !HasKeyPrefix(*keys[0])) return kUnknown;
  const TKerbaField& field = *keys[0];
  const size_t n = view.size();
  if (!Current(field, n, storeGeneration, viewVersion)) {
    if (built_) {
      // A copy that went stale before it paid for itself: the next one waits
      // for more searches of an unchanged view.
      const auto paid = static_cast<int>(std::max<size_t>(16, n / 256));
      const auto most = static_cast<int>(std::max<size_t>(16, n / 16));
      threshold_ = served_ < paid ? std::min(threshold_ * 4, most) : 16;
      Clear();
    }
    if (seenField_ != &field || seenGeneration_ != storeGeneration || seenVersion_ != viewVersion) {
      seenField_ = &field;
      seenGeneration_ = storeGeneration;
      seenVersion_ = viewVersion;
      unserved_ = 0;
      unsorted_ = false;
    }
    if (unsorted_ || ++unserved_ < threshold_) return kUnknown;
    unserved_ = 0;
    served_ = 0;
    Build(view, field, storeGeneration, viewVersion);
    if (!built_) {
      // Not in the prefixes' order: no copy until the view changes again.
      unsorted_ = true;
      return kUnknown;
    }
  }
  // A view searched this often gets the hash too: one read instead of one
  // per level of the tree.
  if (++served_ == static_cast<int>(std::max<size_t>(kHashAfter, n / 32))) BuildHash(view);
  const uint64_t prefix = KeyPrefix(key, field);
  size_t first, last;
  if (capacity_ != 0) {
    const TSlot* slot = HashLookup(prefix);
    if (slot == nullptr) return -1;
    first = slot->First;
    last = first + slot->Count;
    // The caller reads the found record through the view next: those reads
    // start now, beside the comparison below.
    const uint8_t* data = slot->Data;
    const TKerbaRecord* record = slot->Record;
    const uint32_t runLength = slot->Count;
    __builtin_prefetch(data);
    __builtin_prefetch(record);
    __builtin_prefetch(&view[first]);
    if (count == 1 && KeyPrefixIsValue(field.Kind)) return static_cast<int>(first);
    // A run of one record, the usual case of a text key: that record alone
    // decides.
    if (runLength == 1) return CompareKeys(data, key, keys, count) == 0 ? static_cast<int>(first) : -1;
  } else {
    first = LowerBound(prefix);
    if (first >= n || levels_[0][first] != prefix) return -1;
    if (count == 1 && KeyPrefixIsValue(field.Kind)) return static_cast<int>(first);
    last = prefix == kPad ? n : LowerBound(prefix + 1);
  }
  // The records equal to the key all lie in the run of their prefix.
  return FindKeyBinary(view.first(last), static_cast<int>(first), key, keys, count, false);
}

}  // namespace kerba
