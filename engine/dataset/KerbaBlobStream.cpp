/*
 * Gives a BLOB field a private in-memory copy of its value. The constructor loads the value from
 * the dataset's state buffer, or starts empty for bmWrite, and registers with the dataset. The
 * destructor writes a modified value back into the active record buffer, but only while the edit
 * it was opened in is still going on.
 */
#include "dataset/KerbaBlobStream.h"

#include <vector>

#include "dataset/KerbaDataset.h"
#include "dataset/KerbaDatasetConst.h"
#include "framework/BlobFields.h"
#include "framework/DbConsts.h"
#include "framework/DbErrors.h"

namespace kerba {

namespace {

// The table file holds BLOB values of at most this many bytes; a larger value
// would make a file that cannot be read back.
constexpr const char* SBlobTooLarge = "BLOB value of field '%s' is too large";

TKerbaDataset* KerbaDatasetOf(TField* field) {
  auto* dataset = dynamic_cast<TKerbaDataset*>(field->DataSet());
  // Only a TKerbaDataset keeps the slots this stream reads and writes; any other dataset is
  // reported with SNoBlobStream.
  if (dataset == nullptr) DatabaseErrorFmt(dbconsts::SNoBlobStream, {field->DisplayName()}, field->DataSet());
  return dataset;
}

}  // namespace

TKerbaBlobStream::TKerbaBlobStream(TField* field, TBlobStreamMode mode)
    : field_(field), dataset_(KerbaDatasetOf(field)), fieldNo_(field->FieldNo()) {
  dataset_->CheckActive();
  // WriteBack compares this serial with the dataset's current one and writes nothing once that
  // edit has ended.
  editSerial_ = dataset_->editSerial_;
  // On an empty dataset no mode checks are made and the stream starts empty.
  if (!dataset_->IsEmpty()) {
    if (mode == bmWrite || mode == bmReadWrite) {
      if (field_->ReadOnly()) DatabaseErrorFmt(SFieldReadOnly, {field_->DisplayName()}, dataset_);
      if (dataset_->State() != dsEdit && dataset_->State() != dsInsert) DatabaseError(SNotEditing, dataset_);
    }
    if (mode == bmWrite) {
      Clear();
      // Marking it modified at once means that a stream opened for writing and never written still
      // stores an empty value when destroyed.
      modified_ = true;
    } else {
      LoadValue();
    }
  }
  dataset_->RegisterBlobStream(this);
}

TKerbaBlobStream::~TKerbaBlobStream() {
  // After DatasetGone there is no dataset to write to or to unregister from.
  if (dataset_ == nullptr) return;
  if (modified_) {
    try {
      WriteBack();
    } catch (...) {
      // An error from the write-back is shown rather than thrown out of the destructor.
      ApplicationHandleCurrentException();
    }
  }
  dataset_->UnregisterBlobStream(this);
}

int64_t TKerbaBlobStream::Write(const void* buffer, int64_t count) {
  const int64_t written = TMemoryStream::Write(buffer, count);
  modified_ = true;
  return written;
}

void TKerbaBlobStream::LoadValue() {
  const uint8_t* image = dataset_->GetStateBuffer();
  const int32_t offset = dataset_->GetFieldOffset(fieldNo_);
  const TKerbaField* described = dataset_->Store()->FieldAt(fieldNo_ - 1);
  if (image == nullptr || offset < 0 || !IsBlobKind(described->Kind)) return;
  const uint8_t* slot = image + offset;
  const uint8_t* data = SlotPointer(slot);
  const int32_t length = SlotBlobLength(slot);
  // A slot with no block or a length below 1 leaves the stream empty.
  if (data == nullptr || length < 1) return;
  Assign(std::vector<uint8_t>(data, data + length));
}

void TKerbaBlobStream::WriteBack() {
  TRecordBuffer buffer = dataset_->ActiveBuffer();
  const int32_t offset = dataset_->GetFieldOffset(fieldNo_);
  if (!dataset_->Active() || buffer == nullptr || offset < 0) return;
  const TDataSetState state = dataset_->State();
  if ((state != dsEdit && state != dsInsert) || dataset_->editSerial_ != editSerial_) return;
  if (!IsBlobKind(dataset_->Store()->FieldAt(fieldNo_ - 1)->Kind)) return;
  // The size limit is checked before the old block is freed, so a refused value leaves the slot as
  // it was.
  if (Size() > kMaxBlobLength) DatabaseErrorFmt(SBlobTooLarge, {field_->DisplayName()}, dataset_);
  uint8_t* slot = buffer + offset;
  FreeBlock(slot);
  SetSlotBlob(slot, Memory(), static_cast<int32_t>(Size()));
  if (auto* blob = dynamic_cast<TBlobField*>(field_)) blob->SetModified(true);
  dataset_->DataEvent(deFieldChange, field_);
}

}  // namespace kerba
