#include "components/KerbaTable.h"

#include <memory>
#include <vector>

#include "components/KerbaConst.h"
#include "components/KerbaDatabase.h"
#include "components/KerbaSession.h"
#include "components/KerbaTableImage.h"
#include "components/KerbaTablePath.h"
#include "dataset/KerbaDatasetConst.h"
#include "framework/DbErrors.h"
#include "framework/Stream.h"
#include "platform/Cp1251.h"
#include "platform/Files.h"

namespace kerba {

namespace {

// While an image is read, the password prompt names the table it asks for.
class TPasswordSubject {
 public:
  explicit TPasswordSubject(std::string subject) : saved_(std::move(EngineSession().PasswordSubject)) {
    EngineSession().PasswordSubject = std::move(subject);
  }
  ~TPasswordSubject() { EngineSession().PasswordSubject = std::move(saved_); }
  TPasswordSubject(const TPasswordSubject&) = delete;
  TPasswordSubject& operator=(const TPasswordSubject&) = delete;

 private:
  std::string saved_;
};

void CloseQuietly(TDataSet& dataset) {
  try {
    dataset.Close();
  } catch (...) {
    ApplicationHandleCurrentException();
  }
}

std::vector<TKerbaDataset*> ClonesOf(const TKerbaDataset& source) {
  std::vector<TKerbaDataset*> clones;
  for (int i = 0; i < source.CloneCount(); ++i) clones.push_back(source.Clone(i));
  return clones;
}

bool IsCloneOf(const TKerbaDataset* dataset, const TKerbaDataset& source) {
  for (int i = 0; i < source.CloneCount(); ++i)
    if (source.Clone(i) == dataset) return true;
  return false;
}

}  // namespace

void CloseTableClonesOf(TKerbaDataset* source) {
  if (source == nullptr || source->CloneCount() == 0) return;
  // A copy, the last attached first: a clone leaves the list as it closes,
  // and close handlers may make or destroy datasets. A dataset destroyed
  // meanwhile has left the list too, and is passed over.
  const std::vector<TKerbaDataset*> clones = ClonesOf(*source);
  for (auto it = clones.rbegin(); it != clones.rend(); ++it) {
    if (!IsCloneOf(*it, *source)) continue;
    auto* table = dynamic_cast<TKerbaTable*>(*it);
    if (table == nullptr || table->CloneDS() != source || table->LoadMode() != lmClone || !table->Active()) continue;
    CloseTableClonesOf(table);
    CloseQuietly(*table);
  }
}

// ---- Creation and destruction ----

TKerbaTable::TKerbaTable() = default;

TKerbaTable::~TKerbaTable() {
  // Tables that clone this one hear of it first and close themselves.
  Destroying();
  CloseTableClonesOf(this);
  CloseQuietly(*this);
  ForgetCloneDS();
  InternalFreeStore();
}

// ---- Properties ----

void TKerbaTable::SetTableName(const std::string& value) {
  if (value == tableName_) return;
  Close();
  tableName_ = value;
  SetLoadMode(value.empty() ? lmClear : lmFile);
}

void TKerbaTable::SetLoadMode(TKerbaLoadMode value) {
  if (value == loadMode_) return;
  Close();
  loadMode_ = value;
}

void TKerbaTable::SetCloneDS(TKerbaDataset* value) {
  if (value != cloneDS_) {
    // An open clone stays attached to the source it opened with: close it
    // before it names another, so that it never shares one source's records
    // while another source counts it as its clone.
    if (loadMode_ == lmClone) Close();
    ForgetCloneDS();
    cloneDS_ = value;
    if (cloneDS_ != nullptr) cloneDS_->FreeNotification(this);
  }
  SetLoadMode(cloneDS_ != nullptr ? lmClone : lmClear);
}

std::string TKerbaTable::Password() {
  std::string password = Active() && Store() != nullptr ? Store()->Password : TablePassword();
  if (password != TablePassword()) SetTablePassword(password);
  return password;
}

void TKerbaTable::SetPassword(const std::string& value) {
  // The current password, also when it came from the session or the user
  // rather than from this property, so that clearing it forgets that one.
  const std::string old = Password();
  if (!value.empty())
    EngineSession().AddPassword(value);
  else if (!old.empty())
    EngineSession().RemovePassword(old);
  SetTablePassword(value);
  if (Active() && Store() != nullptr) {
    Store()->Password = value;
    CountChange();
  }
}

TKerbaDatabase* TKerbaTable::KerbaDatabase() const { return dynamic_cast<TKerbaDatabase*>(Database()); }

std::string TKerbaTable::TableFilePath() const {
  const TKerbaDatabase* database = KerbaDatabase();
  const std::string folder = database != nullptr ? database->DatabasePath() : std::string();
  return ResolveTablePath(ComposeTablePath(folder, tableName_));
}

void TKerbaTable::SetDatabase(TKerbaCustomDatabase* value) {
  if (value != Database()) {
    Close();
    TKerbaDataset::SetDatabase(value);
  }
  const TKerbaDatabase* database = KerbaDatabase();
  if (database != nullptr && !database->DatabasePath().empty() && !tableName_.empty())
    tableName_ = FileNamePart(tableName_);
}

void TKerbaTable::DefChanged(TFieldDefs& defs) { StoreDefs = loadMode_ == lmClear; }

void TKerbaTable::InternalInitFieldDefs() {
  const std::string path = loadMode_ == lmFile && !IsCursorOpen() ? TableFilePath() : std::string();
  if (path.empty() || !FileExists(path)) {
    TKerbaDataset::InternalInitFieldDefs();
    return;
  }
  TKerbaCursor store;
  store.Password = TablePassword();
  TSharedImage image = ReadFileImage(path, kMaxTableFileSize);
  std::string message;
  bool read = false;
  LoadImage(Utf8ToCp1251(ExtractFileName(path)), [&] { read = store.ReadTable(std::move(image), message); });
  if (!read) DatabaseError(SErrorOpeningTable + message, this);
  FillFieldDefs(store.Fields());
}

// ---- Loading ----

void TKerbaTable::InternalLoad() {
  switch (loadMode_) {
    case lmClear: LoadEmptyTable(); break;
    case lmFile: LoadTableFile(); break;
    case lmClone: LoadClone(); break;
    case lmStream: LoadStream(); break;
  }
}

template <typename Load>
void TKerbaTable::LoadImage(const std::string& subject, Load load) {
  TPasswordSubject prompt(subject);
  load();
}

void TKerbaTable::LoadEmptyTable() {
  if (FieldDefs().Count() == 0) DatabaseError(SNoFieldDescriptions, this);
  auto image = std::make_unique<TMemoryStream>(EmptyTableImage(FieldDefs()));
  LoadImage(Name(), [&] { LoadFromStream(std::move(image)); });
}

void TKerbaTable::LoadTableFile() {
  const std::string path = TableFilePath();
  if (!FileExists(path)) DatabaseErrorFmt(SErrorOpeningFile, {Utf8ToCp1251(path)}, this);
  // The store keeps the image while BLOB values point into it.
  TReadProgress progress;
  if (OnLoadProgress) {
    progress = [this](uint64_t done, uint64_t total) {
      ReportLoadProgress(lpReadFile, static_cast<int64_t>(done), static_cast<int64_t>(total));
    };
  }
  TSharedImage image = ReadFileImage(path, kMaxTableFileSize, progress);
  LoadImage(Utf8ToCp1251(ExtractFileName(path)), [&] { LoadFromImage(std::move(image)); });
}

void TKerbaTable::LoadClone() {
  if (cloneDS_ == nullptr || cloneDS_ == this || !cloneDS_->Active()) DatabaseError(SCloneSourceNotActive, this);
  cloneDS_->AttachClone(this);
}

void TKerbaTable::LoadStream() {
  if (LoadingStream == nullptr) DatabaseError(SLoadingStreamNotAssigned, this);
  // An open table is being refreshed: the first load left the stream at the
  // end of the image, so the image is read again from where it began.
  if (Active() && LoadingStream == loadedStream_)
    LoadingStream->SetPosition(loadedStreamStart_);
  loadedStream_ = LoadingStream;
  loadedStreamStart_ = LoadingStream->Position();
  LoadImage(Name(), [&] { LoadFromStream(*LoadingStream); });
}

void TKerbaTable::InternalRefresh() {
  // Only a table file (or the source of a clone) receives the changes that the
  // refresh saves first; reloading any other source would drop them.
  if (HasChanges() && (loadMode_ == lmClear || loadMode_ == lmStream)) DatabaseError(SRefreshLosesChanges, this);
  TKerbaDataset::InternalRefresh();
}

// ---- Saving ----

void TKerbaTable::InternalSave() {
  if (!HasChanges()) return;
  std::string path;
  auto* sourceTable = dynamic_cast<TKerbaTable*>(cloneDS_);
  if (loadMode_ == lmClone && sourceTable != nullptr)
    path = sourceTable->TableFilePath();
  else if (loadMode_ == lmFile)
    path = TableFilePath();
  else
    return;
  if (!path.empty()) SaveToFile(path);
  if (loadMode_ == lmClone && cloneDS_->Active()) cloneDS_->RebuildView(false);
}

void TKerbaTable::CancelChanges() {
  const bool hadChanges = Active() && HasChanges();
  TKerbaDataset::CancelChanges();
  AfterChangesEnded(hadChanges);
}

void TKerbaTable::CommitChanges() {
  const bool hadChanges = Active() && HasChanges();
  TKerbaDataset::CommitChanges();
  AfterChangesEnded(hadChanges);
}

void TKerbaTable::AfterChangesEnded(bool hadChanges) {
  if (loadMode_ != lmClone || cloneDS_ == nullptr) return;
  // The shared store holds no unsaved changes any more.
  if (Database() != nullptr) Database()->UnregisterChangedDataset(cloneDS_);
  // Undone inserts and accepted deletes are gone from the store: the source
  // must not keep showing them.
  if (hadChanges && cloneDS_->Active()) cloneDS_->RebuildView(false);
}

// ---- Closing and releasing ----

void TKerbaTable::InternalClose() {
  // The inherited close refuses while clones of this table are attached; only
  // a table that does close leaves its own source.
  TKerbaDataset::InternalClose();
  if (loadMode_ == lmClone && cloneDS_ != nullptr) cloneDS_->DetachClone(this);
}

void TKerbaTable::InternalFreeStore() {
  // The dataset destroys only a store it loaded itself and merely forgets a
  // shared one, whatever the load mode says now: a table that loaded a file
  // and was then made a clone still releases its own store.
  TKerbaDataset::InternalFreeStore();
}

// ---- Removal of the components the table refers to ----

void TKerbaTable::Notification(TComponent* component, TOperation operation) {
  const bool removing = operation == opRemove && component != nullptr;
  // The database goes: this table closes with it, and so must its clones first.
  if (removing && component == Database() && Active()) CloseTableClonesOf(this);
  try {
    TKerbaDataset::Notification(component, operation);
  } catch (...) {
    ApplicationHandleCurrentException();
  }
  if (removing && component == cloneDS_) {
    CloseTableClonesOf(this);
    CloseQuietly(*this);
    cloneDS_ = nullptr;
    loadMode_ = lmClear;
  }
}

void TKerbaTable::CloneSourceDestroyed(TKerbaDataset* source) {
  if (source != cloneDS_) return;
  cloneDS_ = nullptr;
  if (loadMode_ == lmClone) loadMode_ = lmClear;
}

void TKerbaTable::ForgetCloneDS() {
  if (cloneDS_ != nullptr) cloneDS_->RemoveFreeNotification(this);
  cloneDS_ = nullptr;
}

}  // namespace kerba
