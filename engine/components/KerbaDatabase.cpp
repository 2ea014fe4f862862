#include "components/KerbaDatabase.h"

#include <algorithm>
#include <exception>
#include <new>
#include <unordered_set>

#include "components/KerbaSession.h"
#include "components/KerbaTable.h"
#include "dataset/KerbaDataset.h"
#include "framework/DbErrors.h"
#include "platform/Files.h"

namespace kerba {

namespace {

// Why a class-level operator new. At the program's end the session destroys
// the databases still in existence, so that one made by `new` and never
// deleted does not leak. It must never delete one that lives on the stack (a
// program that calls exit() below it), in static storage or inside another
// object (a window's member): that would free memory the heap never gave out.
// Only the allocation itself knows which is which: the address of an object
// says nothing portable, and asking every program to hand its databases over
// (a factory, an owning registry) would break the plain `new TKerbaDatabase`
// of the component's users. So operator new notes each block it hands out,
// and the constructor takes its own block out of the notes: found means made
// by `new`. A set rather than a single slot, so that a database made while
// another is between its allocation and its constructor is still told right.
std::unordered_set<const void*>& PendingBlocks() {
  static auto* blocks = new std::unordered_set<const void*>;  // outlives the session
  return *blocks;
}

// Closes each dataset of open with close, the last opened first, so that
// clones close before the dataset they share records with. A dataset that
// left the list meanwhile (closed or destroyed by an earlier close) is passed
// over; the list is empty afterwards, also of datasets that refused.
template <typename Close>
void CloseLastOpenedFirst(std::vector<TKerbaDataset*>& open, Close close) {
  const std::vector<TKerbaDataset*> snapshot = open;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    if (std::find(open.begin(), open.end(), *it) != open.end()) close(*it);
  }
  open.clear();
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
  try {
    PendingBlocks().insert(block);
  } catch (...) {
    ::operator delete(block);
    throw;
  }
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
  if (!databasePath_.empty()) databasePath_ = IncludeTrailingPathDelimiter(databasePath_);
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
  // One that refuses stays open but does not keep the others open; its error
  // is raised at the end.
  std::exception_ptr failure;
  CloseLastOpenedFirst(openDatasets_, [&failure](TKerbaDataset* dataset) {
    try {
      dataset->Close();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
}

void TKerbaDatabase::CloseDatasetsQuietly() {
  CloseLastOpenedFirst(openDatasets_, [](TKerbaDataset* dataset) {
    // Table clones in no database would otherwise keep their source open.
    CloseTableClonesOf(dataset);
    try {
      dataset->Close();
    } catch (...) {
      ApplicationHandleCurrentException();
    }
  });
}

}  // namespace kerba
