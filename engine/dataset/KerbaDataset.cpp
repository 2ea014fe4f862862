// TKerbaDataset: creation, properties, opening and closing, loading and saving,
// clones, and the end of a series of changes.
#include "dataset/KerbaDataset.h"

#include <algorithm>

#include "dataset/KerbaDatasetConst.h"
#include "dataset/RecordBufferTrailer.h"
#include "framework/DbErrors.h"
#include "framework/NumericFields.h"
#include "platform/MessageTable.h"
#include "platform/UiHooks.h"

namespace kerba {

namespace {

TFieldType FrameworkType(TKerbaFieldKind kind) {
  switch (FieldTypeFromKind(kind)) {
    case TKerbaHostFieldType::String: return ftString;
    case TKerbaHostFieldType::Smallint: return ftSmallint;
    case TKerbaHostFieldType::Word: return ftWord;
    case TKerbaHostFieldType::Integer: return ftInteger;
    case TKerbaHostFieldType::Largeint: return ftLargeint;
    case TKerbaHostFieldType::Boolean: return ftBoolean;
    case TKerbaHostFieldType::Float: return ftFloat;
    case TKerbaHostFieldType::Currency: return ftCurrency;
    case TKerbaHostFieldType::Date: return ftDate;
    case TKerbaHostFieldType::Time: return ftTime;
    case TKerbaHostFieldType::DateTime: return ftDateTime;
    case TKerbaHostFieldType::AutoInc: return ftAutoInc;
    case TKerbaHostFieldType::Blob: return ftBlob;
    case TKerbaHostFieldType::Memo: return ftMemo;
    case TKerbaHostFieldType::FmtMemo: return ftFmtMemo;
    case TKerbaHostFieldType::Graphic: return ftGraphic;
    default: return ftUnknown;
  }
}

}  // namespace

TKerbaDataset::TKerbaDataset() { CreateMasterLink(); }

TKerbaDataset::~TKerbaDataset() {
  Destroying();
  try {
    Close();
  } catch (...) {
    ApplicationHandleCurrentException();
  }
  ReleaseClones();
  DetachBlobStreams();
  masterLink_.reset();
  if (cloneSource_ != nullptr) cloneSource_->DetachClone(this);
  view_.clear();
  ++viewVersion_;
  DiscardConditions();
  DropEditSnapshot();
  InternalFreeStore();
  if (database_ != nullptr) database_->RemoveFreeNotification(this);
}

// Clones cannot outlive the store they share: a dataset that goes away closes
// and detaches them first.
void TKerbaDataset::ReleaseClones() {
  while (!clones_.empty()) {
    TKerbaDataset* clone = clones_.back();
    try {
      clone->Close();
    } catch (...) {
      ApplicationHandleCurrentException();
    }
    DetachClone(clone);
    clone->CloneSourceDestroyed(this);
  }
}

// ---- Properties ----

std::string TKerbaDataset::Version() const { return SKerbaVersion; }

void TKerbaDataset::SetReadOnly(bool value) {
  if (Active()) CheckBrowseMode();
  readOnly_ = value;
}

void TKerbaDataset::SetDatabase(TKerbaCustomDatabase* value) {
  if (value == database_) return;
  Close();
  if (database_ != nullptr) database_->RemoveFreeNotification(this);
  database_ = value;
  if (database_ != nullptr) database_->FreeNotification(this);
}

void TKerbaDataset::Notification(TComponent* component, TOperation operation) {
  TDataSet::Notification(component, operation);
  if (operation == opRemove && component != nullptr && component == database_) {
    // The database is going away: it is forgotten first, so that it is not
    // told of the close. A close refused (clones still attached) leaves the
    // dataset open without it; the refusal is shown, never raised into the
    // database's destruction.
    database_ = nullptr;
    if (Active()) {
      try {
        Close();
      } catch (...) {
        ApplicationHandleCurrentException();
      }
    }
  }
}

void TKerbaDataset::SetFieldOrigins() {
  for (TField* field : Fields()) field->SetOrigin(originText_);
}

// ---- Store ----

void TKerbaDataset::CheckOpen() const {
  if (store_ == nullptr || store_->FieldCount() <= 0) DatabaseError(SDatasetClosed, this);
}

bool TKerbaDataset::IsCursorOpen() { return store_ != nullptr && store_->FieldCount() > 0; }

void TKerbaDataset::InternalFreeStore() {
  if (cloneSource_ != nullptr) cloneSource_->DetachClone(this);
  ReleaseStore();
}

void TKerbaDataset::ReleaseStore() {
  storeGeneration_ = NewStoreGeneration();
  store_ = nullptr;
  ownedStore_.reset();
}

// A store of this dataset's own, empty, with the dataset's settings.
void TKerbaDataset::PrepareStore() {
  // A reload replaces the records that clones are showing: refuse it while
  // clones are attached, as closing is refused.
  if (!clones_.empty()) DatabaseError(SClonesNotClosed, this);
  if (cloneSource_ != nullptr) cloneSource_->DetachClone(this);
  if (ownedStore_ == nullptr) {
    ownedStore_ = std::make_unique<TKerbaCursor>();
    ownedStore_->OnDiscardRecordData = [this](void** userData) {
      if (OnDestroyRecordData) OnDestroyRecordData(*this, *userData);
    };
    if (OnCallback) {
      ownedStore_->OnProgress = [this](int percent) {
        if (OnCallback) OnCallback(*this, percent);
      };
    }
    ownedStore_->OnProgressCount = [this](int64_t done, int64_t total) {
      if (loadingImage_) ReportLoadProgress(lpReadRecords, done, total);
    };
    ownedStore_->OnDecipherProgress = [this](int64_t done, int64_t total) {
      if (loadingImage_) ReportLoadProgress(lpDecipher, done, total);
    };
  } else {
    ownedStore_->Clear();
  }
  // The user's password, also when the store is reused: clearing it forgot
  // the password of the earlier load.
  ownedStore_->Password = tablePassword_;
  storeGeneration_ = NewStoreGeneration();
  store_ = ownedStore_.get();
  store_->PartialOpen = PartialOpen;
}

void TKerbaDataset::LoadStore() {
  loadMessage_.clear();
  InternalLoad();
}

void TKerbaDataset::ReportLoadProgress(TLoadPhase phase, int64_t done, int64_t total) {
  if (OnLoadProgress) OnLoadProgress(*this, TLoadProgress{phase, done, total});
}

void TKerbaDataset::LoadImage(const uint8_t* image, size_t size, TSharedImage owner) {
  view_.clear();
  ++viewVersion_;
  std::string message;
  // The store counts records also while it writes: only a read is a load.
  struct TLoading {
    bool& flag;
    explicit TLoading(bool& f) : flag(f) { flag = true; }
    ~TLoading() { flag = false; }
  } loading(loadingImage_);
  const bool read = owner != nullptr ? store_->ReadTable(std::move(owner), message)
                                     : store_->ReadTable(image, size, message);
  // A read that failed outright has its reason in the error alone.
  if (read && PartialOpen) loadMessage_ = message;
  // A partial read that stopped before the first field description has
  // nothing to open: the reason it stopped is the error.
  if (!read || (!loadMessage_.empty() && store_->FieldCount() == 0)) {
    currentIndex_ = -1;
    ReleaseStore();
    DatabaseError(SErrorOpeningTable + message, this);
  }
  if (!loadMessage_.empty() && UiHooks().ShowMessage) UiHooks().ShowMessage(LocalizeMessage(loadMessage_));
}

void TKerbaDataset::LoadFromStream(TStream& stream) {
  // The record buffers of an open dataset are made for the table it opened;
  // only its own refresh may load again (and checks the layout).
  if (Active() && !reloading_) CheckInactive();
  loadMessage_.clear();
  PrepareStore();
  const int64_t position = stream.Position();
  const int64_t size = stream.Size();
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
    const int64_t start = std::min(position, size);
    stream.Seek(0, soEnd);
    LoadImage(memory->Memory() + start, static_cast<size_t>(size - start));
    return;
  }
  std::vector<uint8_t> image(static_cast<size_t>(std::max<int64_t>(size - position, 0)));
  image.resize(static_cast<size_t>(stream.Read(image.data(), static_cast<int64_t>(image.size()))));
  LoadImage(image.data(), image.size());
}

void TKerbaDataset::LoadFromImage(TSharedImage image) {
  loadMessage_.clear();
  PrepareStore();
  LoadImage(nullptr, 0, std::move(image));
}

void TKerbaDataset::LoadFromStream(std::unique_ptr<TStream> stream) {
  stream->SetPosition(0);
  LoadFromStream(*stream);
}

void TKerbaDataset::SaveToFile(const std::string& fileName) {
  if (store_ == nullptr) return;
  std::string message;
  if (!store_->WriteFile(fileName, SaveOptions, (sortOptions_ & vsoCaseInsensitive) != 0, indexFieldNames_,
                         message))
    DatabaseError(SErrorSavingTable + message, this);
}

// ---- Clones ----

void TKerbaDataset::AttachClone(TKerbaDataset* clone) {
  if (clone == nullptr || clone == this) return;
  if (std::find(clones_.begin(), clones_.end(), clone) == clones_.end()) clones_.push_back(clone);
  if (clone->store_ == store_) return;
  if (clone->cloneSource_ != nullptr && clone->cloneSource_ != this) clone->cloneSource_->DetachClone(clone);
  clone->ReleaseStore();
  clone->store_ = store_;
  clone->storeGeneration_ = storeGeneration_;
  clone->cloneSource_ = this;
}

void TKerbaDataset::DetachClone(TKerbaDataset* clone) {
  auto it = std::find(clones_.begin(), clones_.end(), clone);
  if (it == clones_.end()) return;
  clones_.erase(it);
  if (clone->cloneSource_ == this) {
    clone->cloneSource_ = nullptr;
    clone->store_ = nullptr;
    clone->storeGeneration_ = NewStoreGeneration();
  }
}

// ---- Opening and closing ----

void TKerbaDataset::InternalOpen() {
  currentIndex_ = -1;
  viewReady_ = false;
  LoadStore();
  CheckOpen();
  FieldDefs().SetUpdated(false);
  InitFieldDefs();
  SetBookmarkSize(kBookmarkSize);
  if (DefaultFields()) {
    CreateFields();
    SetFieldOrigins();
  }
  BindFields(true);
  CaptureLayout();
  CacheDefaultTexts();
  CreateKeyBuffers();
  for (TField* field : Fields()) {
    auto* floatField = dynamic_cast<TFloatField*>(field);
    if (floatField != nullptr && !floatField->Currency() && floatField->DisplayFormat().empty())
      floatField->SetDisplayFormat("0.######");
  }
  bufferSize_ = recordSize_ + CalcFieldsSize() + TRecordBufferTrailer::kSize;
  ApplyMasterRange();
  if (store_->RecordCount() > 0) {
    RebuildView(false);
    currentIndex_ = -1;
  }
  viewReady_ = true;
  if (database_ != nullptr) database_->RegisterOpenDataset(this);
}

void TKerbaDataset::InternalInitFieldDefs() {
  // Without a store there is nothing to tell: the definitions stay as they
  // are (those a new table is created from, or those of the last open).
  if (!IsCursorOpen()) return;
  recordSize_ = 0;
  FillFieldDefs(store_->Fields());
  for (const auto& field : store_->Fields()) recordSize_ += field->Width;
}

void TKerbaDataset::FillFieldDefs(const TKerbaFieldList& fields) {
  TFieldDefs& defs = FieldDefs();
  defs.BeginUpdate();
  try {
    if (defs.Count() > 0) defs.Clear();
    for (const auto& field : fields) defs.Add(field->Name, FrameworkType(field->Kind), field->Size, false);
  } catch (...) {
    defs.EndUpdate();
    throw;
  }
  defs.EndUpdate();
}

void TKerbaDataset::InternalClose() {
  if (IsDestroying()) ReleaseClones();
  if (!clones_.empty()) DatabaseError(SClonesNotClosed, this);
  FreeKeyBuffers();
  DetachBlobStreams();
  DropEditSnapshot();
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  currentIndex_ = -1;
  view_.clear();
  ++viewVersion_;
  columnFilter_.Clear();
  viewReady_ = false;
  if (database_ != nullptr) {
    database_->UnregisterChangedDataset(this);
    database_->UnregisterOpenDataset(this);
  }
}

void TKerbaDataset::InternalHandleException() { ApplicationHandleCurrentException(); }

// The layout the buffers are made with, taken from the store at open.
void TKerbaDataset::CaptureLayout() {
  layoutRecordSize_ = store_->RecordSize();
  recordSize_ = layoutRecordSize_;
  ownedSlots_.clear();
  layoutKinds_.clear();
  for (const auto& field : store_->Fields()) {
    layoutKinds_.push_back(field->Kind);
    if (HasOwnedBlock(field->Kind)) ownedSlots_.push_back(field->Offset);
  }
}

bool TKerbaDataset::LayoutMatchesStore() const {
  if (store_ == nullptr || store_->RecordSize() != layoutRecordSize_) return false;
  if (store_->FieldCount() != static_cast<int>(layoutKinds_.size())) return false;
  for (int i = 0; i < store_->FieldCount(); ++i)
    if (store_->FieldAt(i)->Kind != layoutKinds_[static_cast<size_t>(i)]) return false;
  return true;
}

void TKerbaDataset::CacheDefaultTexts() {
  defaultTexts_.clear();
  for (TField* field : Fields()) {
    const TKerbaField* described = field->FieldKind() == fkData ? store_->FindField(field->FieldName()) : nullptr;
    defaultTexts_.push_back(described != nullptr ? described->DefaultText : std::string());
  }
}

void TKerbaDataset::FreeBufferValues(uint8_t* image) const {
  for (int32_t offset : ownedSlots_) FreeBlock(image + offset);
}

// ---- The end of a series of changes ----

void TKerbaDataset::SaveChanges() {
  if (State() == dsEdit || State() == dsInsert || State() == dsSetKey) Post();
  InternalSave();
}

void TKerbaDataset::ChangesEnded() {
  changeCount_ = 0;
  if (database_ != nullptr) database_->UnregisterChangedDataset(this);
  if (OnNeedToSaveChange) OnNeedToSaveChange(*this);
}

void TKerbaDataset::CancelChanges() {
  if (!Active() || !HasChanges()) return;
  if (State() == dsEdit || State() == dsInsert || State() == dsSetKey) Cancel();
  DropEditSnapshot();
  store_->RevertAll();
  RebuildView(false);
  ChangesEnded();
}

void TKerbaDataset::CommitChanges() {
  if (!Active() || !HasChanges()) return;
  // An edit or insert still pending was not part of what was written: it stays
  // a counted change, so that the next save writes it once it is posted.
  const bool pending = State() == dsEdit || State() == dsInsert;
  TKerbaRecord* edited = State() == dsEdit ? ActiveRecord() : nullptr;
  store_->CommitAll();
  if (IsStoreRecord(edited) && IsLiveState(edited->State)) store_->BeginChange(edited);
  DropEditSnapshot();
  if (pending) {
    changeCount_ = 1;
    // The rebuild posts the pending edit (or cancels it when nothing changed,
    // which ends the count).
    RebuildView(false);
    return;
  }
  RebuildView(false);
  ChangesEnded();
}

}  // namespace kerba
