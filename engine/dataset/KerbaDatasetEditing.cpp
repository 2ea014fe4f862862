// TKerbaDataset: the editing cycle (insert, edit, post, cancel, delete,
// refresh), default values of new records, the duplicate-key check and the
// count of unsaved changes.
#include <cstring>

#include "dataset/KerbaDataset.h"
#include "dataset/KerbaDatasetConst.h"
#include "dataset/RecordBufferTrailer.h"
#include "dataset/UniqueCode.h"
#include "framework/DateTimeFields.h"
#include "framework/DbErrors.h"
#include "framework/StringField.h"
#include "platform/Clock.h"
#include "storage/KerbaValueText.h"

namespace kerba {

// ---- Counting changes ----

void TKerbaDataset::CountChange() {
  ++changeCount_;
  if (changeCount_ == 1 && OnNeedToSaveChange) OnNeedToSaveChange(*this);
  if (database_ != nullptr) database_->RegisterChangedDataset(this);
}

// A cancelled change; the count never goes below zero (a commit may have
// reset it while an edit was pending).
void TKerbaDataset::UncountChange() {
  if (changeCount_ <= 0) return;
  if (--changeCount_ == 0) {
    if (OnNeedToSaveChange) OnNeedToSaveChange(*this);
    if (database_ != nullptr) database_->UnregisterChangedDataset(this);
  }
}

// ---- Hooks ----

bool TKerbaDataset::GetCanModify() { return TDataSet::GetCanModify() && !readOnly_; }

void TKerbaDataset::DoBeforeInsert() {
  if (readOnly_) DatabaseError(SReadOnlyInsert, this);
  ++editSerial_;
  TDataSet::DoBeforeInsert();
  CountChange();
}

void TKerbaDataset::DoBeforeEdit() {
  if (readOnly_) DatabaseError(SReadOnlyEdit, this);
  ++editSerial_;
  TDataSet::DoBeforeEdit();
  TKerbaRecord* record = ActiveRecord();
  if (!IsStoreRecord(record) || !store_->BeginChange(record)) Abort();
  // A record changed before this edit gets exactly those values back when the
  // edit is cancelled, not the values of the last commit.
  DropEditSnapshot();
  if (record->State != rsUnchanged) {
    editSnapshot_ = DuplicateRecordData(store_->Fields(), recordSize_, record->Data);
    editSnapshotRecord_ = record;
  }
  CountChange();
}

void TKerbaDataset::DoBeforeDelete() {
  if (readOnly_) DatabaseError(SReadOnlyDelete, this);
  TDataSet::DoBeforeDelete();
}

void TKerbaDataset::DropEditSnapshot() {
  if (editSnapshot_ != nullptr) {
    FreeBufferValues(editSnapshot_);
    ReleaseBlock(editSnapshot_);
  }
  editSnapshot_ = nullptr;
  editSnapshotRecord_ = nullptr;
}

// ---- New records ----

void TKerbaDataset::InternalInitRecord(TRecordBuffer buffer) {
  if (store_ != nullptr) FreeBufferValues(buffer);
  // Clearing the fields of a record being edited or inserted (ClearFields)
  // empties its values only: the trailer still says which record it is, so
  // that an edited record is posted back to itself and not as a new one.
  const bool clearingFields = State() == dsEdit || State() == dsInsert;
  const size_t valuesSize = static_cast<size_t>(bufferSize_ - TRecordBufferTrailer::kSize);
  std::memset(buffer, 0, clearingFields ? valuesSize : static_cast<size_t>(bufferSize_));
  if (!clearingFields)
    TRecordBufferTrailer(buffer + bufferSize_ - TRecordBufferTrailer::kSize).Fill(nullptr, bfInserted, -1);
}

void TKerbaDataset::DoOnNewRecord() {
  ApplyDefaultValues();
  AssignMasterKeyValues();
  TDataSet::DoOnNewRecord();
}

void TKerbaDataset::ApplyDefaultValues() {
  int index = 0;
  for (TField* field : Fields()) {
    const size_t position = static_cast<size_t>(index++);
    if (field->FieldKind() != fkData) continue;
    const std::string& text = !field->DefaultExpression().empty() ? field->DefaultExpression()
                              : position < defaultTexts_.size() ? defaultTexts_[position]
                                                                 : field->DefaultExpression();
    if (text.empty()) continue;
    if (text == "TODAY" && dynamic_cast<TDateField*>(field) != nullptr) {
      field->SetAsDateTime(Now());
    } else if (text == "NOW" && dynamic_cast<TDateTimeField*>(field) != nullptr) {
      field->SetAsDateTime(Now());
    } else if (text == "UNICOD" && dynamic_cast<TStringField*>(field) != nullptr) {
      field->SetAsString(NewUniqueCode(Now()));
    } else {
      field->SetAsString(text);
    }
  }
}

// ---- Posting ----

void TKerbaDataset::InternalPost() {
  TDataSet::InternalPost();
  TRecordBuffer buffer = ActiveBuffer();
  if (State() == dsEdit) {
    PostModifiedRecord(buffer);
    DropEditSnapshot();
  } else {
    PostNewRecord(buffer);
    MoveNewRecordIntoOrder();
  }
  // A posted record keeps its place (a new one stands last unless it was
  // moved into order). The view counts as sorted only while the record stands
  // in order beside its neighbours, whatever it was before this post, so
  // that a binary search never misses it; the next rebuild sorts again.
  const int index = ViewIndexOf(ActiveRecord(), currentIndex_);
  if (index >= 0) viewSorted_ = viewSorted_ && InOrderAt(index);
}

void TKerbaDataset::PostNewRecord(TRecordBuffer buffer) {
  if (CheckKeyViolation && !UniqueFieldNames.empty() && store_->HasDuplicateKey(buffer, nullptr, UniqueFieldNames))
    DatabaseError(std::string(SErrorSavingNewRecord) + SKeyViolation, this);
  std::string message;
  TKerbaRecord* record = store_->StoreRecordEntry(buffer, nullptr, message);
  if (record == nullptr) DatabaseError(SErrorSavingNewRecord + message, this);
  view_.push_back(record);
  ++viewVersion_;
  TRecordBufferTrailer(buffer + bufferSize_ - TRecordBufferTrailer::kSize)
      .Fill(record, bfCurrent, static_cast<int32_t>(view_.size()));
  currentIndex_ = ViewCount() - 1;
}

void TKerbaDataset::PostModifiedRecord(TRecordBuffer buffer) {
  TKerbaRecord* record = TRecordBufferTrailer(buffer + bufferSize_ - TRecordBufferTrailer::kSize).Record();
  if (CheckKeyViolation && !UniqueFieldNames.empty() && store_->HasDuplicateKey(buffer, record, UniqueFieldNames))
    DatabaseError(std::string(SErrorSavingRecord) + SKeyViolation, this);
  std::string message;
  if (!store_->StoreRecord(buffer, record, message)) DatabaseError(SErrorSavingRecord + message, this);
}

void TKerbaDataset::InternalAddRecord(TRecordBuffer buffer, bool append) {
  if (append) InternalLast();
  PostNewRecord(buffer);
}

// ---- Cancel and delete ----

void TKerbaDataset::InternalCancel() {
  if (State() == dsEdit) {
    TKerbaRecord* record = ActiveRecord();
    if (IsStoreRecord(record) && IsLiveState(record->State)) {
      std::string message;
      if (editSnapshot_ != nullptr && editSnapshotRecord_ == record)
        store_->StoreRecord(editSnapshot_, record, message);
      else
        store_->RevertRecord(record);
    }
    DropEditSnapshot();
  }
  UncountChange();
}

void TKerbaDataset::InternalDelete() {
  TKerbaRecord* record = ActiveRecord();
  std::string message;
  if (!store_->DeleteRecord(record, message)) DatabaseError(SErrorDeletingRecord + message, this);
  const int index = ViewIndexOf(record, currentIndex_);
  if (index >= 0) {
    view_.erase(view_.begin() + index);
    ++viewVersion_;
    currentIndex_ = index;
  }
  // Deleting the record being edited ends the edit: the change it counted
  // becomes the deletion, not a second change.
  if (State() == dsEdit) {
    DropEditSnapshot();
    return;
  }
  CountChange();
}

// ---- Refresh ----

void TKerbaDataset::InternalRefresh() {
  const std::string keyText = UniqueFieldNames.empty() ? std::string() : FieldValuesText(*this, UniqueFieldNames);
  viewReady_ = false;
  try {
    ReloadView();
  } catch (...) {
    viewReady_ = Active();
    throw;
  }
  viewReady_ = true;
  currentIndex_ = -1;
  if (!keyText.empty()) {
    InitKeyBuffer(kbSearch, UniqueFieldNames);
    SetCurrentKeyBuffer(kbSearch);
    TKeyBuffer* key = currentKey_;
    int position = 1;
    for (const TKerbaField* field : key->StoreKeys) {
      if (position > static_cast<int>(keyText.size())) break;
      ValueFromText(key->Image() + field->Offset, NextTabValue(keyText, position), *field);
    }
    currentIndex_ = FindKeyInView(0, CanBinarySearch(UniqueFieldNames));
  }
  DoAfterScroll();
}

// Saves pending changes, loads the table again and rebuilds the view, without
// telling the framework (the refresh re-reads its buffers afterwards).
void TKerbaDataset::ReloadView() {
  DoBeforeScroll();
  if (HasChanges()) SaveChanges();
  DropEditSnapshot();
  reloading_ = true;
  try {
    LoadStore();
  } catch (...) {
    reloading_ = false;
    // A load that failed before it touched the store (clones attached, no
    // source to read) leaves the dataset as it was; one that lost the store
    // leaves nothing to show, and the dataset closes rather than stay open
    // without records.
    if (store_ == nullptr || store_->FieldCount() == 0) CloseAfterFailedReload();
    throw;
  }
  reloading_ = false;
  // The record buffers and key images were made for the layout of the store
  // the dataset opened; a reload that brings another layout cannot be shown,
  // and the dataset closes rather than mix the two.
  if (!LayoutMatchesStore()) {
    CloseAfterFailedReload();
    DatabaseError(SStructureChanged, this);
  }
  try {
    // Every key buffer pointed into the field descriptions the reload replaced.
    ResolveKeyBuffersAgain();
    CacheDefaultTexts();
    ApplyMasterRange();
    InitKeyBuffer(kbIndex);
    if (store_->RecordCount() > 0) RebuildView(false);
  } catch (...) {
    // The records the view showed went with the reload: a view that cannot
    // be made again (an index kept after its refusal, a filter that raises)
    // leaves nothing to show, and the dataset closes rather than stay open
    // without records.
    CloseAfterFailedReload();
    throw;
  }
}

void TKerbaDataset::CloseAfterFailedReload() {
  view_.clear();
  ++viewVersion_;
  currentIndex_ = -1;
  viewReady_ = true;
  Close();
}

}  // namespace kerba
