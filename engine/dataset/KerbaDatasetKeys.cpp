// TKerbaDataset: key buffers, index order, ranges and key searches over the view.
//
// The dataset keeps no stored index: its order is made when the view is
// rebuilt, by sorting on the IndexFieldNames fields. Key values, range bounds
// and searched values live in key buffers, record images of the store's
// layout, and are compared with the store's own comparison rules.
#include <algorithm>

#include "dataset/KerbaDataset.h"
#include "dataset/KerbaDatasetConst.h"
#include "dataset/KeyValueText.h"
#include "dataset/RecordBufferTrailer.h"
#include "framework/DbErrors.h"
#include "storage/KerbaValueText.h"
#include "storage/KerbaViewSearch.h"

namespace kerba {

// ---- Key buffers ----

void TKerbaDataset::CreateKeyBuffers() {
  try {
    for (int kind = 0; kind < kKeyBufferCount; ++kind) {
      keyBuffers_[static_cast<size_t>(kind)] =
          std::make_unique<TKeyBuffer>(static_cast<TKeyBufferKind>(kind), recordSize_, ownedSlots_);
      InitKeyBuffer(static_cast<TKeyBufferKind>(kind));
    }
  } catch (...) {
    FreeKeyBuffers();
    throw;
  }
  currentKey_ = keyBuffers_[kbSearch].get();
  rangeActive_ = false;
}

void TKerbaDataset::FreeKeyBuffers() {
  currentKey_ = nullptr;
  for (auto& buffer : keyBuffers_) buffer.reset();
}

void TKerbaDataset::InitKeyBuffer(TKeyBufferKind kind, std::string_view fieldNames) {
  TKeyBuffer* key = keyBuffers_[kind].get();
  if (key == nullptr) return;
  if (store_ != nullptr) key->ClearImage();
  const std::string_view names = kind == kbIndex    ? std::string_view(indexFieldNames_)
                                 : kind == kbSearch ? fieldNames
                                                    : std::string_view(rangeFieldNames_);
  // The same names as last time: the fields they resolved to are still the
  // ones (a reload resolves every key buffer again), so repeated searches do
  // not look them up by name each time.
  if (!names.empty() && store_ != nullptr && key->FieldNames == names && !key->StoreKeys.empty() &&
      key->StoreKeys.size() == key->Fields.size()) {
    WriteKeyAlignments(*key);
    key->CompareCount = static_cast<int>(key->Fields.size());
    return;
  }
  key->StoreKeys.clear();
  key->Fields.clear();
  key->CompareCount = 0;
  key->FieldNames.clear();
  if (names.empty() || store_ == nullptr) return;
  try {
    GetFieldList(key->Fields, names);
    ResolveFieldList(*store_, names, key->StoreKeys);
    if (key->Fields.size() != key->StoreKeys.size()) DatabaseError(SCalcOrBlobInKey, this);
  } catch (...) {
    key->StoreKeys.clear();
    key->Fields.clear();
    throw;
  }
  key->FieldNames = std::string(names);
  WriteKeyAlignments(*key);
  key->CompareCount = static_cast<int>(key->Fields.size());
}

// The store's comparisons read the alignment of a short text to decide
// whether it orders by length first: it follows the field's display.
void TKerbaDataset::WriteKeyAlignments(TKeyBuffer& key) {
  for (size_t i = 0; i < key.Fields.size() && i < key.StoreKeys.size(); ++i)
    key.StoreKeys[i]->Alignment = static_cast<uint8_t>(key.Fields[i]->Alignment());
}

// After a reload the store's field descriptions are new: every key buffer
// finds its fields again, keeping its values and compare count (the layout is
// the same, or the dataset would have closed).
void TKerbaDataset::ResolveKeyBuffersAgain() {
  for (auto& key : keyBuffers_) {
    if (key == nullptr) continue;
    key->StoreKeys.clear();
    if (key->FieldNames.empty() || store_ == nullptr) continue;
    ResolveFieldList(*store_, key->FieldNames, key->StoreKeys);
    if (key->StoreKeys.size() != key->Fields.size()) {
      // Cannot happen with an unchanged layout; a key that no longer fits
      // compares nothing rather than something else.
      key->StoreKeys.clear();
      key->Fields.clear();
      key->FieldNames.clear();
      key->CompareCount = 0;
      continue;
    }
    WriteKeyAlignments(*key);
  }
}

void TKerbaDataset::SetKeyValues(TKeyBufferKind kind, std::string_view values, std::string_view fieldNames) {
  if (keyBuffers_[kind] == nullptr) return;
  const TDataSetState saved = SetTempState(dsSetKey);
  try {
    InitKeyBuffer(kind, fieldNames);
    TKeyBuffer* key = keyBuffers_[kind].get();
    currentKey_ = key;
    int position = 1;
    int taken = 0;
    for (const TKerbaField* field : key->StoreKeys) {
      if (position > static_cast<int>(values.size())) break;
      ValueFromText(key->Image() + field->Offset, NextTabValue(values, position), *field);
      ++taken;
    }
    // Fewer values than key fields: only the leading fields that got one count.
    if (taken < static_cast<int>(key->StoreKeys.size())) key->CompareCount = taken;
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
}

std::string TKerbaDataset::FieldValuesText(TDataSet& dataSet, std::string_view fieldNames) {
  dataSet.CheckActive();
  std::vector<TField*> fields;
  dataSet.GetFieldList(fields, fieldNames);
  std::string text;
  for (TField* field : fields) {
    text += FieldKeyText(*field);
    text += '\t';
  }
  return text;
}

// ---- Index order ----

// Both setters post a pending edit before they change anything, so that a
// post that fails leaves the order as it was; a rebuild that fails later
// leaves the view no longer counted as sorted.
void TKerbaDataset::SetIndexFieldNames(const std::string& value) {
  if (value == indexFieldNames_) return;
  if (Active()) CheckBrowseMode();
  indexFieldNames_ = value;
  if (!Active()) return;
  try {
    InitKeyBuffer(kbIndex);
  } catch (...) {
    // The names stay set; the view keeps the order of the index before.
    viewSorted_ = false;
    throw;
  }
  RebuildView(false);
}

void TKerbaDataset::SetSortOptions(TKerbaSortOptions value) {
  if (Active()) CheckBrowseMode();
  sortOptions_ = value;
  if (Active()) RebuildView(false);
}

bool TKerbaDataset::ViewSorted() const {
  if (!viewSorted_) return false;
  const TKeyBuffer* index = keyBuffers_[kbIndex].get();
  if (index == nullptr || index->StoreKeys.size() != sortedByLength_.size()) return false;
  for (size_t i = 0; i < sortedByLength_.size(); ++i)
    if (OrdersByLength(*index->StoreKeys[i]) != sortedByLength_[i]) return false;
  return true;
}

void TKerbaDataset::MoveNewRecordIntoOrder() {
  if (indexFieldNames_.empty() || !ViewSorted() || (sortOptions_ & vsoInsertInOrder) == 0 || view_.empty()) return;
  KeyFieldList keys;
  ResolveFieldList(*store_, indexFieldNames_, keys);
  const int place = FindInsertPlace(view_, view_.back()->Data, keys, (sortOptions_ & vsoDescendSort) != 0);
  if (place < 0) return;
  std::rotate(view_.begin() + place, view_.end() - 1, view_.end());
  ++viewVersion_;
  currentIndex_ = place;
  if (TRecordBuffer buffer = ActiveBuffer())
    TRecordBufferTrailer(buffer + bufferSize_ - TRecordBufferTrailer::kSize).SetRecNo(place + 1);
}

bool TKerbaDataset::InOrderAt(int index) const {
  const TKeyBuffer* key = keyBuffers_[kbIndex].get();
  if (key == nullptr || key->StoreKeys.empty() || index < 0 || index >= ViewCount()) return false;
  const int sign = (sortOptions_ & vsoDescendSort) != 0 ? -1 : 1;
  const auto data = [this](int at) { return view_[static_cast<size_t>(at)]->Data; };
  if (index > 0 && sign * CompareKeys(data(index - 1), data(index), key->StoreKeys) > 0) return false;
  if (index + 1 < ViewCount() && sign * CompareKeys(data(index), data(index + 1), key->StoreKeys) > 0) return false;
  return true;
}

// ---- Ranges ----

void TKerbaDataset::SetRangeFieldNames(const std::string& value) {
  rangeFieldNames_ = value;
  if (Active()) {
    InitKeyBuffer(kbRangeStart);
    InitKeyBuffer(kbRangeEnd);
  }
  ApplyMasterRange();
}

void TKerbaDataset::SetRange(std::string_view startValues, std::string_view endValues) {
  if (store_ == nullptr) return;
  if (Active()) CheckBrowseMode();
  InitKeyBuffer(kbRangeStart);
  SetKeyValues(kbRangeStart, startValues);
  InitKeyBuffer(kbRangeEnd);
  SetKeyValues(kbRangeEnd, endValues);
  ApplyRange();
}

void TKerbaDataset::ApplyRange() {
  CheckOpen();
  // A pending edit or insert is posted first, as for a filter: a post that
  // fails leaves the range as it was.
  if (Active()) CheckBrowseMode();
  const bool previous = rangeActive_;
  rangeActive_ = true;
  if (Active()) {
    try {
      RebuildView(true);
    } catch (...) {
      rangeActive_ = previous;  // the view it shows is the one before the range
      throw;
    }
    First();
  }
}

void TKerbaDataset::CancelRange() {
  CheckOpen();
  if (Active()) {
    CheckBrowseMode();
    UpdateCursorPos();
  }
  const bool previous = rangeActive_;
  rangeActive_ = false;
  if (Active()) {
    try {
      RebuildView(false);
    } catch (...) {
      rangeActive_ = previous;
      throw;
    }
    Resync(TResyncMode{});
  }
}

bool TKerbaDataset::InRange(const TKerbaRecord* record) const {
  const TKeyBuffer* start = keyBuffers_[kbRangeStart].get();
  const TKeyBuffer* end = keyBuffers_[kbRangeEnd].get();
  if (start == nullptr || end == nullptr) return true;
  return CompareKeys(record->Data, start->Image(), start->StoreKeys, start->CompareCount) >= 0 &&
         CompareKeys(record->Data, end->Image(), end->StoreKeys, end->CompareCount) <= 0;
}

// ---- Searches ----

int TKerbaDataset::FindKeyInView(int start, bool binary) const {
  const TKeyBuffer* key = currentKey_;
  if (key == nullptr) return -1;
  start = std::max(start, 0);
  if (binary)
    return FindKeyBinary(view_, start, key->Image(), key->StoreKeys, key->CompareCount,
                         (sortOptions_ & vsoDescendSort) != 0);
  return FindKeyLinear(view_, start, key->Image(), key->StoreKeys, key->CompareCount);
}

bool TKerbaDataset::CanBinarySearch(std::string_view fieldNames) const {
  if ((sortOptions_ & vsoCaseInsensitive) != 0 || !ViewSorted()) return false;
  // The names lead the index names, ignoring the case of ASCII letters.
  const std::string_view index = indexFieldNames_;
  if (index.size() < fieldNames.size()) return false;
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (size_t i = 0; i < fieldNames.size(); ++i)
    if (upper(index[i]) != upper(fieldNames[i])) return false;
  return index.size() == fieldNames.size() || index[fieldNames.size()] == ';';
}

}  // namespace kerba
