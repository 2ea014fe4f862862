// TKerbaDataset: reading and writing field values in the record image of the
// current state, and the BLOB streams.
//
// Values are copied byte for byte between the framework's value buffer and the
// slot; the slot layout of every fixed kind is the framework's native layout.
// What a slot holds is decided by the store's kind of the field, never by the
// framework's size, so a short declared String still holds a pointer.
#include <algorithm>
#include <cstring>

#include "dataset/KerbaBlobStream.h"
#include "dataset/KerbaDataset.h"
#include "dataset/KerbaDatasetConst.h"
#include "framework/DbErrors.h"
#include "framework/NumericFields.h"

namespace kerba {

namespace {

// Kinds for which an all-zero slot is the value zero rather than no value.
bool ZeroIsValue(TKerbaFieldKind kind) {
  switch (kind) {
    case TKerbaFieldKind::SmallInt:
    case TKerbaFieldKind::Integer:
    case TKerbaFieldKind::Boolean:
    case TKerbaFieldKind::Double:
    case TKerbaFieldKind::Currency:
    case TKerbaFieldKind::Time:
    case TKerbaFieldKind::AutoInc:
      return true;
    default:
      return false;
  }
}

bool AllZero(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// Copies a text into a framework string buffer of dataSize bytes, always
// leaving room for the terminating zero.
void CopyText(void* buffer, int dataSize, const char* text, size_t length) {
  if (dataSize <= 0) return;
  length = std::min(length, static_cast<size_t>(dataSize - 1));
  std::memcpy(buffer, text, length);
  static_cast<char*>(buffer)[length] = '\0';
}

}  // namespace

uint8_t* TKerbaDataset::GetStateBuffer() {
  switch (State()) {
    case dsBrowse:
      return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue:
      return ActiveBuffer();
    case dsSetKey:
      return currentKey_ != nullptr ? currentKey_->Image() : nullptr;
    case dsCalcFields:
      return CalcBuffer();
    case dsFilter:
      return recordUnderTest_ != nullptr ? recordUnderTest_->Data : nullptr;
    case dsOldValue: {
      const TKerbaRecord* record = ActiveRecord();
      if (IsStoreRecord(record) && record->SavedData != nullptr) return record->SavedData;
      return ActiveBuffer();
    }
    default:
      return nullptr;
  }
}

int32_t TKerbaDataset::GetFieldOffset(int fieldNo) const {
  const TKerbaField* field = store_ != nullptr ? store_->FieldAt(fieldNo - 1) : nullptr;
  return field != nullptr ? field->Offset : -1;
}

const TKerbaField* TKerbaDataset::StoreFieldOf(const TField* field) const {
  if (store_ == nullptr || field->FieldNo() <= 0) return nullptr;
  return store_->FieldAt(field->FieldNo() - 1);
}

// ---- Reading ----

bool TKerbaDataset::GetFieldData(int fieldNo, void* buffer) {
  TField* field = FieldByNumber(fieldNo);
  return field != nullptr && GetFieldData(field, buffer);
}

bool TKerbaDataset::GetFieldData(TField* field, void* buffer) {
  uint8_t* image = GetStateBuffer();
  if (image == nullptr) return false;
  if (buffer != nullptr && field->DataSize() > 0) std::memset(buffer, 0, static_cast<size_t>(field->DataSize()));
  if (field->FieldNo() <= 0) return GetCalcFieldData(field, image, buffer);
  if (view_.empty() && State() != dsInsert && State() != dsFilter) return false;
  return GetDataFieldData(field, image, buffer);
}

bool TKerbaDataset::GetCalcFieldData(TField* field, uint8_t* image, void* buffer) {
  // Only record buffers have a calculated-fields area; key images, saved
  // values and store records have none.
  if (image != ActiveBuffer() && image != CalcBuffer()) return false;
  if (field->Offset() < 0 || field->Offset() + 1 + field->DataSize() > CalcFieldsSize()) return false;
  const uint8_t* area = CalcArea(image) + field->Offset();
  if (area[0] == 0) return false;
  if (buffer != nullptr && field->DataSize() > 0) std::memcpy(buffer, area + 1, static_cast<size_t>(field->DataSize()));
  return true;
}

bool TKerbaDataset::GetDataFieldData(TField* field, const uint8_t* image, void* buffer) {
  const TKerbaField* described = StoreFieldOf(field);
  if (described == nullptr) return false;
  const uint8_t* slot = image + described->Offset;
  const int dataSize = field->DataSize();

  if (IsBlobKind(described->Kind)) return SlotPointer(slot) != nullptr && SlotBlobLength(slot) > 0;

  if (described->Kind == TKerbaFieldKind::String) {
    const uint8_t* text = SlotPointer(slot);
    if (text == nullptr) return false;
    if (buffer != nullptr) CopyText(buffer, dataSize, reinterpret_cast<const char*>(text), SafeTextLength(text));
    return true;
  }

  if (described->Kind == TKerbaFieldKind::SmallStr) {
    const size_t length = SmallStrLength(slot, *described);
    if (length == 0) return false;
    if (buffer != nullptr) CopyText(buffer, dataSize, reinterpret_cast<const char*>(slot), length);
    return true;
  }

  const size_t count = std::min<size_t>(static_cast<size_t>(std::max(dataSize, 0)), described->Width);
  if (!ZeroIsValue(described->Kind) && AllZero(slot, count)) return false;
  if (buffer != nullptr) std::memcpy(buffer, slot, count);
  return true;
}

// ---- Writing ----

void TKerbaDataset::SetFieldData(TField* field, const void* buffer) {
  const TDataSetState state = State();
  if (state != dsEdit && state != dsInsert && state != dsSetKey && state != dsCalcFields && state != dsFilter &&
      state != dsNewValue)
    DatabaseError(SNotEditing, this);
  uint8_t* image = GetStateBuffer();
  if (image == nullptr) return;
  if (field->FieldNo() <= 0) {
    SetCalcFieldData(field, image, buffer);
  } else {
    if (state == dsCalcFields) DatabaseError(SCannotEditCalcFields, this);
    // The filter state reads the store's own record, not a copy: a write there
    // would change the record past the edit cycle (read-only guards, events,
    // key checks, change tracking) while the view is being made from it.
    if (state == dsFilter) DatabaseError(SCannotEditFiltered, this);
    const bool key = state == dsSetKey;
    if (field->ReadOnly() && !key) DatabaseErrorFmt(SFieldReadOnly, {field->DisplayName()}, this);
    // The store numbers new records itself; an assigned number is ignored.
    if (dynamic_cast<TAutoIncField*>(field) != nullptr && !key) return;
    field->Validate(buffer);
    SetDataFieldData(field, image, buffer);
  }
  if (state != dsSetKey && state != dsCalcFields && state != dsFilter) DataEvent(deFieldChange, field);
}

void TKerbaDataset::SetCalcFieldData(TField* field, uint8_t* image, const void* buffer) {
  if (image != ActiveBuffer() && image != CalcBuffer()) return;
  if (field->Offset() < 0 || field->Offset() + 1 + field->DataSize() > CalcFieldsSize()) return;
  uint8_t* area = CalcArea(image) + field->Offset();
  area[0] = buffer != nullptr ? 1 : 0;
  if (buffer != nullptr && field->DataSize() > 0) std::memcpy(area + 1, buffer, static_cast<size_t>(field->DataSize()));
}

void TKerbaDataset::SetDataFieldData(TField* field, uint8_t* image, const void* buffer) {
  const TKerbaField* described = StoreFieldOf(field);
  if (described == nullptr) return;
  uint8_t* slot = image + described->Offset;
  const int dataSize = std::max(field->DataSize(), 0);

  // BLOB-kind values come from a BLOB stream only.
  if (IsBlobKind(described->Kind)) return;

  if (described->Kind == TKerbaFieldKind::String) {
    FreeBlock(slot);
    if (buffer != nullptr) {
      const char* text = static_cast<const char*>(buffer);
      const size_t length = strnlen(text, static_cast<size_t>(dataSize));
      if (length > 0) SetSlotText(slot, std::string_view(text, length));
    }
    return;
  }

  std::memset(slot, 0, described->Width);
  if (buffer == nullptr) return;
  if (described->Kind == TKerbaFieldKind::SmallStr) {
    const size_t room = std::min<size_t>(static_cast<size_t>(std::max<int>(described->Size, 0)), described->Width - 1u);
    const size_t length = strnlen(static_cast<const char*>(buffer), std::min<size_t>(room, dataSize));
    std::memcpy(slot, buffer, length);
    return;
  }
  std::memcpy(slot, buffer, std::min<size_t>(static_cast<size_t>(dataSize), described->Width));
}

std::unique_ptr<TStream> TKerbaDataset::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  return std::make_unique<TKerbaBlobStream>(field, mode);
}

void TKerbaDataset::RegisterBlobStream(TKerbaBlobStream* stream) { blobStreams_.push_back(stream); }

void TKerbaDataset::UnregisterBlobStream(TKerbaBlobStream* stream) {
  auto it = std::find(blobStreams_.begin(), blobStreams_.end(), stream);
  if (it != blobStreams_.end()) blobStreams_.erase(it);
}

// A BLOB stream that outlives the open dataset it was made for has nothing to
// write back into: it is cut loose.
void TKerbaDataset::DetachBlobStreams() {
  for (TKerbaBlobStream* stream : blobStreams_) stream->DatasetGone();
  blobStreams_.clear();
}

}  // namespace kerba
