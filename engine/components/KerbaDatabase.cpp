#include "components/KerbaDatabase.h"

#include <algorithm>
#include <exception>
#include <new>
#include <unordered_set>

#include "components/KerbaSession.h"
#include "components/KerbaTable.h"
#include "dataset/KerbaDataset.h"
#include "framework/DbErrors.h"

namespace kerba {

namespace {

// Blocks handed out by TKerbaDatabase::operator new whose database is not yet
// constructed. The constructor takes its own block out and so learns whether
// it lives on the heap by a plain `new` (and may be deleted by the session at
// the program's end) or on the stack, in static storage or inside another
// object (which the session must never delete).
std::unordered_set<const void*>& PendingBlocks() {
  static auto* blocks = new std::unordered_set<const void*>;  // outlives the session
  return *blocks;
}

void Remove(std::vector<TKerbaDataset*>& list, TKerbaDataset* dataset) {
  list.erase(std::remove(list.begin(), list.end(), dataset), list.end());
}

void AddOnce(std::vector<TKerbaDataset*>& list, TKerbaDataset* dataset) {
  if (dataset != nullptr && std::find(list.begin(), list.end(), dataset) == list.end()) list.push_back(dataset);
}

}  // namespace

void* TKerbaDatabase::operator new(std::size_t size) {
  void* block = ::operator new(size);
  PendingBlocks().insert(block);
  return block;
}

void TKerbaDatabase::operator delete(void* block) noexcept {
  PendingBlocks().erase(block);
  ::operator delete(block);
}

TKerbaDatabase::TKerbaDatabase() : heapAllocated_(PendingBlocks().erase(this) > 0) {
  EngineSession().RegisterDatabase(this);
}

TKerbaDatabase::~TKerbaDatabase() {
  // Clones close before their sources, so that every dataset can close.
  CloseDatasetsQuietly();
  // The tables that name this database close (if still open) and forget it.
  Destroying();
  openDatasets_.clear();
  changedDatasets_.clear();
  if (TKerbaSession* session = LiveEngineSession()) session->UnregisterDatabase(this);
}

void TKerbaDatabase::SetDatabasePath(const std::string& value) {
  if (value == databasePath_) return;
  databasePath_ = value;
  if (!databasePath_.empty() && databasePath_.back() != '/') databasePath_ += '/';
}

// ---- Lists ----

void TKerbaDatabase::RegisterOpenDataset(TKerbaDataset* dataset) {
  AddOnce(openDatasets_, dataset);
  // Told when the dataset goes, so that the lists never keep it.
  if (dataset != nullptr) FreeNotification(dataset);
}

void TKerbaDatabase::UnregisterOpenDataset(TKerbaDataset* dataset) { Remove(openDatasets_, dataset); }

void TKerbaDatabase::RegisterChangedDataset(TKerbaDataset* dataset) {
  AddOnce(changedDatasets_, dataset);
  if (dataset != nullptr) FreeNotification(dataset);
}

void TKerbaDatabase::UnregisterChangedDataset(TKerbaDataset* dataset) { Remove(changedDatasets_, dataset); }

void TKerbaDatabase::Forget(const TComponent* component) {
  // Compared as components: a dataset being destroyed may no longer be one.
  const auto same = [component](TKerbaDataset* dataset) { return static_cast<TComponent*>(dataset) == component; };
  openDatasets_.erase(std::remove_if(openDatasets_.begin(), openDatasets_.end(), same), openDatasets_.end());
  changedDatasets_.erase(std::remove_if(changedDatasets_.begin(), changedDatasets_.end(), same),
                         changedDatasets_.end());
}

void TKerbaDatabase::Notification(TComponent* component, TOperation operation) {
  TKerbaCustomDatabase::Notification(component, operation);
  if (operation == opRemove) Forget(component);
}

// ---- Closing ----

void TKerbaDatabase::CloseDatasets() {
  std::exception_ptr failure;
  // Each dataset leaves the list as it closes; one that refuses stays open but
  // does not keep the others open.
  const std::vector<TKerbaDataset*> open = openDatasets_;
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (std::find(openDatasets_.begin(), openDatasets_.end(), *it) == openDatasets_.end()) continue;
    try {
      (*it)->Close();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  openDatasets_.clear();
  if (failure) std::rethrow_exception(failure);
}

void TKerbaDatabase::CloseDatasetsQuietly() {
  const std::vector<TKerbaDataset*> open = openDatasets_;
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    TKerbaDataset* dataset = *it;
    if (std::find(openDatasets_.begin(), openDatasets_.end(), dataset) == openDatasets_.end()) continue;
    CloseTableClonesOf(dataset);
    try {
      dataset->Close();
    } catch (...) {
      ApplicationHandleCurrentException();
    }
  }
  openDatasets_.clear();
}

}  // namespace kerba
