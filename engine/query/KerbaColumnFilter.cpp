#include "query/KerbaColumnFilter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "query/KerbaCaseTable.h"
#include "query/KerbaFieldText.h"
#include "storage/KerbaCompare.h"
#include "storage/KerbaCursor.h"

namespace kerba {

namespace {

// Numbers of one block of a column are tested together, into a byte mask that
// stays in the first-level cache.
constexpr size_t kBlock = 4096;
// A text column larger than this is not copied: its condition is tested
// record by record, as without columns.
constexpr size_t kMaxTextBytes = size_t{1} << 30;
// Bytes after the last text, so that a word read at any text position stays
// inside the copy.
constexpr size_t kPoolPadding = 16;

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// The high bit of every byte of v that is zero; bytes above a zero byte may
// be marked too, so every mark is checked.
inline uint64_t ZeroBytes(uint64_t v) { return (v - kOnes) & ~v & kHighs; }

enum class TColumnType : uint8_t { Int32, Int64, Double, Text };

// How a condition is tested: not at all (it holds for every record), over a
// column of numbers, over a column of texts, or record by record.
enum class TCheck : uint8_t { Skip, Number, Like, Record };

bool IsTextKind(TKerbaFieldKind kind) {
  return kind == TKerbaFieldKind::String || kind == TKerbaFieldKind::SmallStr || kind == TKerbaFieldKind::Memo ||
         kind == TKerbaFieldKind::FmtMemo;
}

// The column type that holds a field's values so that they order as
// CompareFieldValues orders them; false for kinds without one.
bool NumberType(TKerbaFieldKind kind, TColumnType& type) {
  switch (OrderNumberOf(kind)) {
    case TOrderNumber::Int32: type = TColumnType::Int32; return true;
    case TOrderNumber::Int64: type = TColumnType::Int64; return true;
    case TOrderNumber::Double: type = TColumnType::Double; return true;
    case TOrderNumber::None: break;
  }
  return false;
}

// A 32-bit slot's value as its column holds it. A Boolean is 0 for true and
// 1 for false, because true orders before false.
int32_t Int32Of(const uint8_t* slot, TKerbaFieldKind kind) {
  switch (kind) {
    case TKerbaFieldKind::SmallInt: return LoadSlot<int16_t>(slot);
    case TKerbaFieldKind::Boolean: return LoadSlot<int16_t>(slot) != 0 ? 0 : 1;
    default: return LoadSlot<int32_t>(slot);
  }
}

// Texts are copied upper-cased, so that a mask, which compares upper-cased
// characters, sees in the copy what it sees in the record. That needs an
// upper case that stays as it is when upper-cased again.
bool UpperCaseIsStable() {
  static const bool stable = [] {
    const unsigned char* upper = UpperCharTable();
    for (int c = 0; c < 256; ++c)
      if (upper[upper[c]] != upper[c]) return false;
    return true;
  }();
  return stable;
}

TCheck CheckOf(const TKerbaCField& condition) {
  // "*=" against a value holds for every record.
  if (condition.Operator == opAny && condition.Right == nullptr) return TCheck::Skip;
  if (condition.Right != nullptr || condition.Left == nullptr) return TCheck::Record;
  if (condition.Operator == opLike)
    return condition.Mask != nullptr && IsTextKind(condition.Left->Kind) && UpperCaseIsStable() ? TCheck::Like
                                                                                                 : TCheck::Record;
  TColumnType type;
  if (condition.Operator >= opEqual && condition.Operator <= opNotEqual && NumberType(condition.Left->Kind, type))
    return TCheck::Number;
  return TCheck::Record;
}

// mask[i] keeps its mark only where pass(values[i]) holds. Written as one
// plain loop per comparison so that the compiler makes vector code of it.
template <typename T, typename Pass>
void AndWhere(const T* values, size_t count, uint8_t* mask, Pass pass) {
  for (size_t i = 0; i < count; ++i) mask[i] &= static_cast<uint8_t>(pass(values[i]));
}

// The comparisons as CompareFieldValues and the operator decide them: the
// result is three-way (a > b) - (a < b), so values that are neither smaller
// nor greater (NaN among doubles) count as equal.
template <typename T>
void AndCompare(const T* values, size_t count, T c, TKerbaOperator op, uint8_t* mask) {
  switch (op) {
    case opEqual: AndWhere(values, count, mask, [c](T v) { return !(v < c) & !(v > c); }); break;
    case opGreater: AndWhere(values, count, mask, [c](T v) { return v > c; }); break;
    case opLess: AndWhere(values, count, mask, [c](T v) { return v < c; }); break;
    case opGreaterEqual: AndWhere(values, count, mask, [c](T v) { return !(v < c); }); break;
    case opLessEqual: AndWhere(values, count, mask, [c](T v) { return !(v > c); }); break;
    case opNotEqual: AndWhere(values, count, mask, [c](T v) { return (v < c) | (v > c); }); break;
    default: std::memset(mask, 0, count); break;
  }
}

// The longest run of steps that each match one given character, with no star
// inside: every text the mask matches holds those characters one after the
// other. Empty when the mask has no such step.
std::string RequiredRun(const TKerbaMask& mask) {
  std::string best, run;
  const auto close = [&] {
    if (run.size() > best.size()) best = run;
    run.clear();
  };
  for (int i = 0; i + 1 < mask.StepCount(); ++i) {  // the final step matches the end
    const TKerbaMask::TStep& step = mask.Step(i);
    if (step.Star || step.Any) close();
    if (!step.Any) run.push_back(step.Char);
  }
  close();
  return best;
}

// The first position in [from, end) where run begins and ends before end;
// std::string_view::npos when none. REQUIRES: kPoolPadding readable bytes after end.
size_t FindRun(const unsigned char* s, size_t from, size_t end, std::string_view run) {
  const size_t length = run.size();
  if (length == 0 || end < length) return std::string_view::npos;
  const size_t last = end - length;
  const uint64_t first = kOnes * static_cast<unsigned char>(run[0]);
  const uint64_t second = kOnes * static_cast<unsigned char>(run[length > 1 ? 1 : 0]);
  for (size_t p = from; p <= last; p += 8) {
    uint64_t here, next;
    std::memcpy(&here, s + p, 8);
    std::memcpy(&next, s + p + 1, 8);
    uint64_t hits = ZeroBytes(here ^ first);
    if (length > 1) hits &= ZeroBytes(next ^ second);
    for (; hits != 0; hits &= hits - 1) {
      const size_t at = p + static_cast<size_t>(std::countr_zero(hits) >> 3);
      if (at > last) return std::string_view::npos;
      if (std::memcmp(s + at, run.data(), length) == 0) return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

struct TKerbaColumnFilter::TColumn {
  // What the copy was made of: a field description may be changed in place.
  const TKerbaField* Field = nullptr;
  int32_t Offset = 0;
  int32_t Width = 0;
  TKerbaFieldKind Kind = TKerbaFieldKind::Unknown;
  TColumnType Type = TColumnType::Int32;
  bool Usable = true;  // false: too large to copy

  std::vector<int32_t> Int32;
  std::vector<int64_t> Int64;
  std::vector<double> Double;
  // Texts, upper-cased, each followed by a zero byte; text i is
  // [Starts[i], Starts[i + 1] - 1).
  std::vector<unsigned char> Pool;
  std::vector<size_t> Starts;

  bool Describes(const TKerbaField& field) const {
    return Field == &field && Offset == field.Offset && Width == field.Width && Kind == field.Kind;
  }
  std::string_view Text(size_t i) const {
    return std::string_view(reinterpret_cast<const char*>(Pool.data() + Starts[i]), Starts[i + 1] - Starts[i] - 1);
  }
  // The text that holds pool position at, searching on from text hint.
  size_t TextHolding(size_t at, size_t hint) const;
  size_t Bytes() const {
    return Int32.capacity() * 4 + Int64.capacity() * 8 + Double.capacity() * 8 + Pool.capacity() +
           Starts.capacity() * sizeof(size_t);
  }
};

size_t TKerbaColumnFilter::TColumn::TextHolding(size_t at, size_t hint) const {
  // Hits come in pool order and usually a few texts apart: gallop from the
  // hint, then halve. Starts[n] lies past every text position.
  const size_t n = Starts.size() - 1;
  size_t low = hint;
  size_t step = 1;
  size_t high = hint + 1;
  while (high < n && Starts[high] <= at) {
    low = high;
    step *= 2;
    high = std::min(n, low + step);
  }
  const auto begin = Starts.begin() + static_cast<ptrdiff_t>(low);
  const auto end = Starts.begin() + static_cast<ptrdiff_t>(high) + 1;
  return static_cast<size_t>(std::upper_bound(begin, end, at) - Starts.begin()) - 1;
}

TKerbaColumnFilter::TKerbaColumnFilter() = default;
TKerbaColumnFilter::~TKerbaColumnFilter() = default;

bool TKerbaColumnFilter::CanSelect(const TKerbaCFieldList& conditions) {
  bool columns = false;
  for (const auto& condition : conditions) {
    if (!condition->Prepared || condition->Left == nullptr) return false;
    if (condition->Right != nullptr && condition->Operator != opLike &&
        !CompatibleKinds(condition->Left->Kind, condition->Right->Kind))
      return false;
    const TCheck check = CheckOf(*condition);
    columns = columns || check == TCheck::Number || check == TCheck::Like;
  }
  return columns;
}

void TKerbaColumnFilter::Clear() {
  store_ = nullptr;
  generation_ = 0;
  live_ = {};
  columns_.clear();
  selection_ = {};
  selected_ = 0;
}

size_t TKerbaColumnFilter::BytesHeld() const {
  size_t bytes = live_.capacity() * sizeof(TKerbaRecord*) + selection_.capacity() * sizeof(uint32_t);
  for (const auto& column : columns_) bytes += column->Bytes();
  return bytes;
}

void TKerbaColumnFilter::Refresh(const TKerbaCursor& store) {
  if (store_ == &store && generation_ == store.Generation()) return;
  Clear();
  live_.reserve(static_cast<size_t>(store.RecordCount()));
  for (TKerbaRecord* record : store.Records())
    if (IsLiveState(record->State) && record->Data != nullptr) live_.push_back(record);
  store_ = &store;
  generation_ = store.Generation();
}

TKerbaColumnFilter::TColumn* TKerbaColumnFilter::ColumnFor(const TKerbaField& field, const TFormatSettings& fs) {
  for (const auto& column : columns_)
    if (column->Describes(field)) return column->Usable ? column.get() : nullptr;
  auto column = std::make_unique<TColumn>();
  column->Field = &field;
  column->Offset = field.Offset;
  column->Width = field.Width;
  column->Kind = field.Kind;
  const size_t n = live_.size();
  if (NumberType(field.Kind, column->Type)) {
    switch (column->Type) {
      case TColumnType::Int32:
        column->Int32.resize(n);
        for (size_t i = 0; i < n; ++i) column->Int32[i] = Int32Of(live_[i]->Data + field.Offset, field.Kind);
        break;
      case TColumnType::Int64:
        column->Int64.resize(n);
        for (size_t i = 0; i < n; ++i) column->Int64[i] = LoadSlot<int64_t>(live_[i]->Data + field.Offset);
        break;
      default:
        column->Double.resize(n);
        for (size_t i = 0; i < n; ++i) column->Double[i] = LoadSlot<double>(live_[i]->Data + field.Offset);
        break;
    }
  } else {
    column->Type = TColumnType::Text;
    const unsigned char* upper = UpperCharTable();
    column->Starts.resize(n + 1);
    std::string scratch;
    for (size_t i = 0; i < n && column->Usable; ++i) {
      const std::string_view text = ValueTextView(field, live_[i]->Data, scratch, fs);
      const size_t at = column->Pool.size();
      column->Starts[i] = at;
      column->Pool.resize(at + text.size() + 1);
      unsigned char* out = column->Pool.data() + at;
      for (size_t k = 0; k < text.size(); ++k) out[k] = upper[static_cast<unsigned char>(text[k])];
      out[text.size()] = 0;
      if (column->Pool.size() > kMaxTextBytes) column->Usable = false;
    }
    if (column->Usable) {
      column->Starts[n] = column->Pool.size();
      column->Pool.resize(column->Pool.size() + kPoolPadding, 0);
    } else {
      column->Pool = {};
      column->Starts = {};
    }
  }
  columns_.push_back(std::move(column));
  return columns_.back()->Usable ? columns_.back().get() : nullptr;
}

void TKerbaColumnFilter::SelectAll() {
  for (size_t i = 0; i < live_.size(); ++i) selection_[i] = static_cast<uint32_t>(i);
  selected_ = live_.size();
  all_ = false;
}

void TKerbaColumnFilter::SelectNumbers(const std::vector<const TKerbaCField*>& numbers) {
  std::vector<const TColumn*> columns;
  for (const TKerbaCField* condition : numbers) columns.push_back(ColumnFor(*condition->Left, FormatSettings()));
  alignas(16) uint8_t mask[kBlock];
  const size_t n = live_.size();
  size_t kept = 0;
  for (size_t base = 0; base < n; base += kBlock) {
    const size_t count = std::min(kBlock, n - base);
    std::memset(mask, 1, count);
    for (size_t c = 0; c < numbers.size(); ++c) {
      const TKerbaCField& condition = *numbers[c];
      const TColumn& column = *columns[c];
      const uint8_t* value = condition.Value.Data();
      switch (column.Type) {
        case TColumnType::Int32:
          AndCompare(column.Int32.data() + base, count, Int32Of(value, column.Kind), condition.Operator, mask);
          break;
        case TColumnType::Int64:
          AndCompare(column.Int64.data() + base, count, LoadSlot<int64_t>(value), condition.Operator, mask);
          break;
        default:
          AndCompare(column.Double.data() + base, count, LoadSlot<double>(value), condition.Operator, mask);
          break;
      }
    }
    // Whole words without a mark are passed over; the rest are copied out
    // without a branch per record.
    const size_t padded = (count + 7) & ~size_t{7};
    std::memset(mask + count, 0, padded - count);
    for (size_t i = 0; i < padded; i += 8) {
      uint64_t word;
      std::memcpy(&word, mask + i, 8);
      if (word == 0) continue;
      for (size_t b = 0; b < 8; ++b) {
        selection_[kept] = static_cast<uint32_t>(base + i + b);
        kept += mask[i + b];
      }
    }
  }
  selected_ = kept;
  all_ = false;
}

void TKerbaColumnFilter::SelectLike(const TKerbaCField& condition, TColumn& column) {
  const TKerbaMask& mask = *condition.Mask;
  size_t kept = 0;
  if (!all_) {
    // The texts left lie far apart: their places and then their bytes are
    // asked for some records ahead.
    constexpr size_t kAhead = 8;
    for (size_t k = 0; k < selected_; ++k) {
      if (k + 2 * kAhead < selected_) __builtin_prefetch(&column.Starts[selection_[k + 2 * kAhead]]);
      if (k + kAhead < selected_) __builtin_prefetch(column.Pool.data() + column.Starts[selection_[k + kAhead]]);
      const uint32_t i = selection_[k];
      selection_[kept] = i;
      kept += mask.Matches(column.Text(i)) ? 1 : 0;
    }
    selected_ = kept;
    return;
  }
  const size_t n = live_.size();
  const std::string run = RequiredRun(mask);
  if (run.empty()) {
    for (size_t i = 0; i < n; ++i) {
      selection_[kept] = static_cast<uint32_t>(i);
      kept += mask.Matches(column.Text(i)) ? 1 : 0;
    }
  } else if (n > 0) {
    // Only texts that hold the run can match: look for it through all texts
    // at once, and test the mask on the texts it is found in.
    const size_t end = column.Starts[n];
    size_t text = 0;
    size_t from = 0;
    for (;;) {
      const size_t at = FindRun(column.Pool.data(), from, end, run);
      if (at == std::string_view::npos) break;
      text = column.TextHolding(at, text);
      selection_[kept] = static_cast<uint32_t>(text);
      kept += mask.Matches(column.Text(text)) ? 1 : 0;
      from = column.Starts[text + 1];
    }
  }
  selected_ = kept;
  all_ = false;
}

void TKerbaColumnFilter::KeepWhere(const std::vector<const TKerbaCField*>& others, const TKerbaCursor& store,
                                   bool caseInsensitive, const TFormatSettings& fs) {
  if (others.empty()) return;
  if (all_) SelectAll();
  size_t kept = 0;
  for (size_t k = 0; k < selected_; ++k) {
    const uint32_t i = selection_[k];
    bool holds = true;
    for (const TKerbaCField* condition : others) {
      if (!RecordPassesCondition(*condition, store, live_[i]->Data, caseInsensitive, fs)) {
        holds = false;
        break;
      }
    }
    selection_[kept] = i;
    kept += holds ? 1 : 0;
  }
  selected_ = kept;
}

void TKerbaColumnFilter::Select(const TKerbaCFieldList& conditions, const TKerbaCursor& store, bool caseInsensitive,
                                std::vector<TKerbaRecord*>& out, const TFormatSettings& fs) {
  Refresh(store);
  // The conditions hold or fail without side effects and never raise, so
  // the cheap ones go first and narrow what the others look at.
  std::vector<const TKerbaCField*> numbers, likes, others;
  std::vector<TColumn*> likeColumns;
  for (const auto& owned : conditions) {
    const TKerbaCField* condition = owned.get();
    switch (CheckOf(*condition)) {
      case TCheck::Skip: break;
      case TCheck::Number: numbers.push_back(condition); break;
      case TCheck::Like:
        if (TColumn* column = ColumnFor(*condition->Left, fs)) {
          likes.push_back(condition);
          likeColumns.push_back(column);
        } else {
          others.push_back(condition);
        }
        break;
      case TCheck::Record: others.push_back(condition); break;
    }
  }
  // Room for every live record, and for the words the number test writes
  // past the last one it keeps.
  selection_.resize(live_.size() + 8);
  selected_ = 0;
  all_ = true;
  if (!numbers.empty()) SelectNumbers(numbers);
  for (size_t c = 0; c < likes.size(); ++c) SelectLike(*likes[c], *likeColumns[c]);
  KeepWhere(others, store, caseInsensitive, fs);
  if (all_) SelectAll();
  out.reserve(out.size() + selected_);
  for (size_t k = 0; k < selected_; ++k) out.push_back(live_[selection_[k]]);
}

}  // namespace kerba
