// The record store: lookups, the change states of the entries, sorting and the
// AutoInc counter. Reading and writing images live in TableReader.cpp and
// TableWriter.cpp.
#include "storage/KerbaCursor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "platform/Cp1251.h"
#include "storage/KerbaCompare.h"
#include "storage/EntryArena.h"
#include "storage/StorageMessages.h"

namespace kerba {

namespace {

// round(done * 100 / total), halves to even.
int Percentage(int64_t done, int64_t total) {
  const int64_t scaled = done * 100;
  int64_t q = scaled / total;
  const int64_t r2 = (scaled % total) * 2;
  // Ties round to even. For example, done 1 of total 8: 100/8 is 12 remainder 4, the doubled
  // remainder 8 equals total and 12 is even, so 12 stays. Done 3 of 8: 300/8 is 37 remainder 4,
  // and 37 is odd, so the result is 38.
  if (r2 > total || (r2 == total && (q & 1) != 0)) ++q;
  return static_cast<int>(q);
}

// Each store counts its generations from a base of its own, so that no two
// stores (one freed, one made later at the same address) share a generation.
uint64_t NewGenerationBase() {
  static std::atomic<uint64_t> stores{0};
  // The counter shifted left by 40 bits gives bases 2^40 apart: the first store starts at 1<<40
  // and the second at 2<<40. A store can therefore bump its generation about 10^12 times before it
  // reaches the next store's base.
  return (stores.fetch_add(1, std::memory_order_relaxed) + 1) << 40;
}

}  // namespace

// The arena is made here and replaced whole by ClearRecords; the generation starts at this store's
// own base.
TKerbaCursor::TKerbaCursor() : entries_(std::make_unique<TEntryArena>()), generation_(NewGenerationBase()) {}

TKerbaCursor::~TKerbaCursor() { Clear(); }

// ---- Lookups ------------------------------------------------------------------

TKerbaField* TKerbaCursor::FieldAt(int index) const {
  // An index out of range returns null instead of failing.
  if (index < 0 || index >= FieldCount()) return nullptr;
  return fields_[static_cast<size_t>(index)].get();
}

TKerbaField* TKerbaCursor::FindField(std::string_view name) const {
  for (const auto& field : fields_) {
    // Names match without regard to case; the first match in field order wins.
    if (SameText(field->Name, name)) return field.get();
  }
  return nullptr;
}

bool TKerbaCursor::Contains(const TKerbaRecord* entry) const {
  // The arena answers by address ranges and never reads the entry. Discarded entries still count
  // as contained, because arena slots are released only when the store is cleared.
  return entry != nullptr && entries_->Owns(entry);
}

// ---- Entries ------------------------------------------------------------------

TKerbaRecord* TKerbaCursor::NewEntry() { return AdoptEntry(NewData()); }

TKerbaRecord* TKerbaCursor::AdoptEntry(uint8_t* data) {
  // Each step that alters records bumps the generation, so a generation saved earlier no longer
  // matches.
  ++generation_;
  TKerbaRecord* entry;
  try {
    // Room in the list first, so that a failing allocation leaves the store as it was.
    if (records_.size() == records_.capacity()) {
      records_.reserve(std::max<size_t>(16, records_.capacity() * 2));
    }
    entry = entries_->New();
  } catch (...) {
    // Data is freed here on failure, so the caller must not free it again: its ownership passes
    // with the call whether the call succeeds or throws.
    FreeData(data);
    throw;
  }
  entry->Data = data;
  // push_back cannot reallocate here because room was reserved above, so nothing can throw once
  // the arena entry is taken.
  records_.push_back(entry);
  return entry;
}

// The entry stays in the list and the arena as a tombstone in state rsDiscarded; only its value
// copies and its user data are released.
void TKerbaCursor::DiscardEntry(TKerbaRecord* entry) {
  ++generation_;
  FreeData(entry->SavedData);
  FreeData(entry->Data);
  entry->State = rsDiscarded;
  // The callback gets the user data before the pointer is cleared, so it can release what the
  // pointer holds.
  if (OnDiscardRecordData) OnDiscardRecordData(&entry->UserData);
  entry->UserData = nullptr;
}

// Gives SRecordIsNotFound for a null or foreign entry and SRecordHasBeenDeleted for one that is
// not live; message is left untouched on success.
bool TKerbaCursor::CheckLiveEntry(const TKerbaRecord* entry, std::string& message) const {
  if (!Contains(entry)) {
    message = SRecordIsNotFound;
    return false;
  }
  if (!IsLiveState(entry->State)) {
    message = SRecordHasBeenDeleted;
    return false;
  }
  return true;
}

// Reading and writing report each whole percentage once, as it is reached.
void TKerbaCursor::ReportProgress(int64_t done, int64_t total, int& lastPercent) const {
  // Nothing is reported without a listener. A total that is not positive would divide by zero in
  // Percentage.
  if ((!OnProgress && !OnProgressCount) || total <= 0) return;
  const int percent = Percentage(done, total);
  const bool changed = percent != lastPercent;
  if (changed) {
    lastPercent = percent;
    if (OnProgress) OnProgress(percent);
  }
  // The count is told also at the last record, whose percentage may have
  // been reached a record before.
  if (OnProgressCount && (changed || done == total)) OnProgressCount(done, total);
}

// ---- Changing records -----------------------------------------------------------

bool TKerbaCursor::StoreRecord(const uint8_t* buffer, TKerbaRecord* entry, std::string& message) {
  return StoreRecordEntry(buffer, entry, message) != nullptr;
}

TKerbaRecord* TKerbaCursor::NewInsertedEntry(std::string& message) {
  if (!autoIncName_.empty() && lastAutoInc_ == std::numeric_limits<int32_t>::max()) {
    // The next number does not exist: a wrapped value would order before every
    // other record and come back after every reopen.
    message = FormatStorageMessage(SAutoIncExhausted, {autoIncName_, std::to_string(lastAutoInc_)});
    return nullptr;
  }
  TKerbaRecord* entry = NewEntry();
  entry->State = rsInserted;
  return entry;
}

void TKerbaCursor::NumberEntry(TKerbaRecord* entry) {
  if (autoIncName_.empty()) return;
  // The field cached by InitAutoInc is used when set, otherwise it is looked up by name each time.
  // The counter advances even when no field of that name exists.
  TKerbaField* field = autoIncField_ != nullptr ? autoIncField_ : FindField(autoIncName_);
  ++lastAutoInc_;
  if (field != nullptr) StoreSlot<int32_t>(entry->Data + field->Offset, lastAutoInc_);
}

TKerbaRecord* TKerbaCursor::StoreRecordEntry(const uint8_t* buffer, TKerbaRecord* entry,
                                             std::string& message) {
  message.clear();
  ++generation_;
  const bool isNew = entry == nullptr;
  if (isNew) {
    // A null entry means a new record: it is made in state rsInserted, or the call fails with the
    // exhaustion message.
    entry = NewInsertedEntry(message);
    if (entry == nullptr) return nullptr;
  } else {
    if (!CheckLiveEntry(entry, message)) return nullptr;
    // Only unchanged records become modified; an inserted one stays inserted, so reverting still
    // discards it.
    if (entry->State == rsUnchanged) entry->State = rsModified;
  }
  CopyValues(buffer, entry->Data);
  // Numbering comes after the copy, so the AutoInc value overwrites whatever the buffer held in
  // that slot.
  if (isNew) NumberEntry(entry);
  ComputeStoredSize(entry);
  return entry;
}

TKerbaRecord* TKerbaCursor::NewRecordEntry(std::string& message) {
  message.clear();
  ++generation_;
  // Unlike StoreRecordEntry, no values are copied: the entry keeps its fresh data and only
  // receives the next AutoInc number.
  TKerbaRecord* entry = NewInsertedEntry(message);
  if (entry != nullptr) NumberEntry(entry);
  return entry;
}

void TKerbaCursor::SetSlotValue(uint8_t* slot, const TKerbaField& field, std::string_view bytes) {
  ++generation_;
  // The old value goes first. Empty bytes set no copy, while a blob's length is still written, as
  // 0. Kinds other than String and the blob kinds receive no bytes here.
  ReleaseValue(slot, field);
  const auto* from = reinterpret_cast<const uint8_t*>(bytes.data());
  if (field.Kind == TKerbaFieldKind::String) {
    if (!bytes.empty()) SetSlotPointer(slot, CopyText(from, bytes.size()));
  } else if (IsBlobKind(field.Kind)) {
    if (!bytes.empty()) SetSlotPointer(slot, CopyBytes(from, bytes.size()));
    SetSlotBlobLength(slot, static_cast<int32_t>(bytes.size()));
  }
}

bool TKerbaCursor::DeleteRecord(TKerbaRecord* entry, std::string& message) {
  message.clear();
  if (!CheckLiveEntry(entry, message)) return false;
  ++generation_;
  // A record inserted since the last commit has nothing to keep, so it is discarded at once.
  // Others become rsDeleted until CommitAll or a revert.
  if (entry->State == rsInserted) {
    DiscardEntry(entry);
  } else {
    entry->State = rsDeleted;
  }
  return true;
}

bool TKerbaCursor::BeginChange(TKerbaRecord* entry) {
  if (!Contains(entry) || !IsLiveState(entry->State)) return false;
  // The copy is taken once: a second BeginChange before a commit or revert keeps the first saved
  // values.
  if (entry->SavedData == nullptr) entry->SavedData = DuplicateData(entry->Data);
  return true;
}

void TKerbaCursor::RevertRecord(TKerbaRecord* entry) {
  // A tombstone has no values to bring back, and a foreign entry is not ours.
  if (!Contains(entry) || entry->State == rsDiscarded) return;
  ++generation_;
  if (entry->SavedData != nullptr) {
    // The saved copy becomes the data: nothing needs copying.
    FreeData(entry->Data);
    entry->Data = std::exchange(entry->SavedData, nullptr);
  }
  // A record added since the last commit stays added, so that undoing all
  // changes still removes it.
  if (entry->State != rsInserted) entry->State = rsUnchanged;
  // The size is recomputed from the restored values.
  ComputeStoredSize(entry);
}

void TKerbaCursor::RevertAll() {
  // Modified and deleted records return to their saved values, and inserted ones are discarded.
  // The generation is bumped only through those calls.
  for (TKerbaRecord* entry : records_) {
    switch (entry->State) {
      case rsModified:
      case rsDeleted:
        RevertRecord(entry);
        break;
      case rsInserted:
        DiscardEntry(entry);
        break;
      case rsUnchanged:
      case rsDiscarded:
        break;
    }
  }
}

void TKerbaCursor::CommitAll() {
  ++generation_;
  // Deleted records become tombstones; every other live record becomes rsUnchanged and drops its
  // saved copy.
  for (TKerbaRecord* entry : records_) {
    switch (entry->State) {
      case rsDeleted:
        DiscardEntry(entry);
        break;
      case rsDiscarded:
        break;
      default:
        entry->State = rsUnchanged;
        FreeData(entry->SavedData);
        break;
    }
  }
}

// ---- Clearing -------------------------------------------------------------------

void TKerbaCursor::ClearRecords() {
  ++generation_;
  // The blocks of the arena go with it at once; only what a caller put into
  // the store's slots from the heap is freed one by one.
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    TKerbaRecord* entry = *it;
    ReleaseForeignBlocks(entry->SavedData);
    ReleaseForeignBlocks(entry->Data);
    // User data is handed over entry by entry before the arena that holds the entries is replaced.
    if (OnDiscardRecordData) OnDiscardRecordData(&entry->UserData);
    entry->UserData = nullptr;
  }
  records_.clear();
  records_.shrink_to_fit();
  // A new arena replaces the old and releases every entry at once; pointers to former entries no
  // longer name the store's entries.
  entries_ = std::make_unique<TEntryArena>();
  arena_.Reset();
  image_.reset();
  // The AutoInc counter restarts at 0; InitAutoInc sets it again from the records loaded later.
  lastAutoInc_ = 0;
}

void TKerbaCursor::ClearFields() {
  ++generation_;
  while (!fields_.empty()) fields_.pop_back();  // the last first
  recordSize_ = 0;
}

void TKerbaCursor::Clear() {
  ClearRecords();
  protected_ = false;
  autoIncName_.clear();
  autoIncField_ = nullptr;
  annotation_.clear();
  ClearFields();
  descriptionText_.clear();
  declaredFieldCount_ = 0;
  // The password is cleared only when a check block was present; otherwise it is kept.
  if (checkBlock_.has_value()) {
    checkBlock_.reset();
    Password.clear();
  }
}

// ---- Keys and order -------------------------------------------------------------

bool TKerbaCursor::HasDuplicateKey(const uint8_t* buffer, const TKerbaRecord* leaveOut,
                                   std::string_view keyNames) const {
  KeyFieldList keys;
  // Without key names every field is part of the key, so a duplicate is a record equal in every
  // field, with BLOB-kind fields always comparing equal.
  if (keyNames.empty()) {
    for (const auto& field : fields_) keys.push_back(field.get());
  } else {
    ResolveFieldList(*this, keyNames, keys);
  }
  for (const TKerbaRecord* entry : records_) {
    // The record being edited is passed as leaveOut so it does not match itself; deleted and
    // discarded records never count.
    if (entry == leaveOut || !IsLiveState(entry->State)) continue;
    if (CompareKeys(entry->Data, buffer, keys) == 0) return true;
  }
  return false;
}

void TKerbaCursor::SortRecords(std::string_view keyNames, bool caseInsensitive) {
  ++generation_;
  KeyFieldList keys;
  ResolveFieldList(*this, keyNames, keys);
  // When no name resolves, the order stays as it was.
  if (!keys.empty()) SortByKeys(records_, keys, caseInsensitive, false);
}

void TKerbaCursor::InitAutoInc(int32_t minimum) {
  if (autoIncName_.empty()) return;
  autoIncField_ = FindField(autoIncName_);
  int32_t value = 0;
  if (!records_.empty()) {
    // An ascending sort by the AutoInc field puts the largest number last; it also reorders the
    // store's records.
    SortRecords(autoIncName_, false);
    const TKerbaRecord* last = records_.back();
    if (autoIncField_ != nullptr && last->Data != nullptr) {
      value = LoadSlot<int32_t>(last->Data + autoIncField_->Offset);
    }
  }
  // Example: with numbers up to 41 and minimum 100, the counter starts at 100 and the next record
  // gets 101.
  lastAutoInc_ = std::max(value, minimum);
}

void TKerbaCursor::ComputeStoredSize(TKerbaRecord* entry) const {
  if (entry == nullptr || entry->State == rsDiscarded || entry->Data == nullptr) return;
  // The size starts at the field count, and each non-empty value adds its byte count. With Integer
  // 7, a blank String and the String "abc", 3 fields give 3 + 4 + 0 + (4 + 3) = 14.
  uint32_t size = static_cast<uint32_t>(fields_.size());
  const uint8_t* data = entry->Data;
  for (const auto& fieldPtr : fields_) {
    const TKerbaField& field = *fieldPtr;
    const uint8_t* slot = data + field.Offset;
    switch (field.Kind) {
      case TKerbaFieldKind::SmallInt:
      case TKerbaFieldKind::Boolean:
        // Zero values add nothing, so a Boolean stored as 0 takes no room.
        if (LoadSlot<int16_t>(slot) != 0) size += 2;
        break;
      case TKerbaFieldKind::Integer:
      case TKerbaFieldKind::Date:
      case TKerbaFieldKind::Time:
      case TKerbaFieldKind::AutoInc:
        if (LoadSlot<int32_t>(slot) != 0) size += 4;
        break;
      case TKerbaFieldKind::Int64:
        if (LoadSlot<int64_t>(slot) != 0) size += 8;
        break;
      case TKerbaFieldKind::Double:
      case TKerbaFieldKind::Currency:
      case TKerbaFieldKind::DateTime: {
        double value = LoadSlot<double>(slot);
        // A NaN is counted like zero, as taking no room.
        if (value != 0.0 && !std::isnan(value)) size += 8;
        break;
      }
      case TKerbaFieldKind::SmallStr:
        // Short strings add just their length, with no 4-byte length as String values have.
        size += static_cast<uint32_t>(SmallStrLength(slot, field));
        break;
      case TKerbaFieldKind::String: {
        size_t length = SafeTextLength(SlotPointer(slot));
        if (length > 0) size += 4 + static_cast<uint32_t>(length);
        break;
      }
      case TKerbaFieldKind::BLOB:
      case TKerbaFieldKind::Memo:
      case TKerbaFieldKind::FmtMemo:
      case TKerbaFieldKind::Graphic: {
        int32_t length = SlotBlobLength(slot);
        // A blob counts only when it has both a pointer and a positive length.
        if (SlotPointer(slot) != nullptr && length > 0) size += 4 + static_cast<uint32_t>(length);
        break;
      }
      case TKerbaFieldKind::Unknown:
        break;
    }
  }
  entry->StoredSize = size;
}

}  // namespace kerba
