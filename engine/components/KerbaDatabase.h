// TKerbaDatabase: the folder in which a group of tables keeps its files.
//
// A small non-visual component. Tables that name it as their Database find
// their files in DatabasePath; the database knows which of its datasets are
// open and which hold unsaved changes, but owns none of them. Every database
// is registered with the engine's session from its creation to its
// destruction, and a database still in existence when the program ends is
// destroyed by the session (see TKerbaSession).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dataset/KerbaCustomDatabase.h"

namespace kerba {

class TKerbaDataset;

class TKerbaDatabase : public TKerbaCustomDatabase {
 public:
  TKerbaDatabase();
  // Closes its open datasets and tells the tables that name it, which close
  // and forget it; then it leaves the session.
  ~TKerbaDatabase() override;

  // The folder of the tables' files (UTF-8, the system's path syntax). When
  // not empty it always ends with a separator: one is added when it lacks one.
  const std::string& DatabasePath() const { return databasePath_; }
  void SetDatabasePath(const std::string& value);

  // Kept with the component; nothing in the engine reads it.
  std::string DateFormat = "mm/dd/yyyy";

  // ---- What the datasets tell their database ----
  void RegisterOpenDataset(TKerbaDataset* dataset) override;
  void UnregisterOpenDataset(TKerbaDataset* dataset) override;
  void RegisterChangedDataset(TKerbaDataset* dataset) override;
  void UnregisterChangedDataset(TKerbaDataset* dataset) override;

  // Datasets that opened with this database and are still open, in the order
  // they opened; datasets that hold unsaved changes.
  const std::vector<TKerbaDataset*>& OpenDatasets() const { return openDatasets_; }
  const std::vector<TKerbaDataset*>& ChangedDatasets() const { return changedDatasets_; }

  // Closes every open dataset, the last opened first, so that clones close
  // before the dataset they share records with. A dataset that refuses to
  // close raises its error after the others have been closed.
  void CloseDatasets();

  // Whether the database was made by a plain `new` of its own (and so may be
  // deleted by the session at the program's end).
  bool HeapAllocated() const { return heapAllocated_; }

  // Only so that the constructor can tell HeapAllocated (KerbaDatabase.cpp
  // says why no plainer way does).
  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // Closes what can be closed, clones first; never raises.
  void CloseDatasetsQuietly();
  void Forget(const TComponent* component);

  std::string databasePath_;
  std::vector<TKerbaDataset*> openDatasets_;
  std::vector<TKerbaDataset*> changedDatasets_;
  bool heapAllocated_ = false;
};

}  // namespace kerba
