// TKerbaTable: the component through which a program works with one table.
//
// It adds to the engine's dataset what ties it to a source: a table name that,
// with its database's folder, names the table file; four ways of filling the
// record store when the table opens (the load modes); sharing the record
// store of another dataset (cloning); creating an empty table from field
// definitions; writing changes back to the table file; and the table's
// password, which the engine's session remembers for the run.
//
// Typical use, a table file in a folder:
//   TKerbaDatabase db;  db.SetDatabasePath("/data/Kavri/Table");
//   TKerbaTable table;  table.SetDatabase(&db);  table.SetTableName("delmo3table.d");
//   table.Open();  ...  table.SaveChanges();  table.CommitChanges();  table.Close();
#pragma once

#include <cstdint>
#include <string>

#include "dataset/KerbaDataset.h"

namespace kerba {

class TKerbaDatabase;

// Where the record store is filled from when the table opens.
enum TKerbaLoadMode : uint8_t {
  lmClear,   // a new empty table made from FieldDefs
  lmFile,    // the table file at TableFilePath()
  lmClone,   // the record store of CloneDS, shared
  lmStream,  // the table image in LoadingStream, from its position
};

class TKerbaTable : public TKerbaDataset {
 public:
  TKerbaTable();
  ~TKerbaTable() override;

  // ---- Published properties ----

  // The file name of the table, or a path with a folder part (used as it
  // stands). Setting a different name closes the table and selects lmFile, or
  // lmClear for an empty name.
  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& value);

  // Setting a different mode closes the table; it takes effect at the next open.
  TKerbaLoadMode LoadMode() const { return loadMode_; }
  void SetLoadMode(TKerbaLoadMode value);

  // The dataset whose record store this table shares. A dataset selects
  // lmClone, none selects lmClear. An open clone given another source closes
  // first, so that it never stays attached to a source it no longer names.
  TKerbaDataset* CloneDS() const { return cloneDS_; }
  void SetCloneDS(TKerbaDataset* value);

  // Whether the field definitions belong with the component's description
  // (true while the table is one created from them).
  bool StoreDefs = false;

  // The table's password. While the table is open it is the password of its
  // record store (the one that opened the file); while closed, the table's own.
  // Setting it remembers it with the session (an empty text forgets the old
  // one); on an open table it counts as a change, so that the next save
  // writes the table under the new password (unprotected when empty).
  std::string Password();
  void SetPassword(const std::string& value);

  // The path of the table's file: the database's folder followed by
  // TableName, or TableName itself when it has a folder part or there is no
  // database. A folder or file whose exact name is missing is found by a name
  // that differs only in letter case.
  std::string TableFilePath() const;

  // A different database closes the table first. With a database that has a
  // folder, a TableName with a folder part is cut to its file name.
  void SetDatabase(TKerbaCustomDatabase* value) override;
  // The database as the component it is (nil when none or of another kind).
  TKerbaDatabase* KerbaDatabase() const;

  // The reason the last open in PartialOpen mode stopped reading early; empty
  // when the table was read whole (or is not read from an image).
  const std::string& PartialOpenMessage() const { return LoadMessage(); }

  // ---- Ending a series of changes ----
  // Also, for a clone, the clone source leaves the database's list of changed
  // datasets and shows the shared records as they now are.
  void CancelChanges() override;
  void CommitChanges() override;

 protected:
  void InternalLoad() override;
  // Refuses when the reload would drop unsaved changes that have nowhere to go.
  void InternalRefresh() override;
  void InternalSave() override;
  void InternalFreeStore() override;
  void InternalClose() override;
  void Notification(TComponent* component, TOperation operation) override;
  void DefChanged(TFieldDefs& defs) override;
  // A table file that is not open gives the field descriptions of its file
  // (FieldDefs.Update before the first open); otherwise as the dataset does.
  void InternalInitFieldDefs() override;
  void CloneSourceDestroyed(TKerbaDataset* source) override;

 private:
  void LoadEmptyTable();
  void LoadTableFile();
  void LoadClone();
  void LoadStream();
  // Reads an image into the store; a password prompt meanwhile names subject.
  template <typename Load>
  void LoadImage(const std::string& subject, Load load);
  void ForgetCloneDS();
  void AfterChangesEnded(bool hadChanges);

  // The stream the table was opened from and where its image began there: a
  // refresh reads that image again from its beginning.
  TStream* loadedStream_ = nullptr;
  int64_t loadedStreamStart_ = 0;
  std::string tableName_;
  TKerbaLoadMode loadMode_ = lmClear;
  TKerbaDataset* cloneDS_ = nullptr;
};

// Closes every open table that is a clone of source (their own clones first),
// so that source can close. Errors are shown, never raised.
void CloseTableClonesOf(TKerbaDataset* source);

}  // namespace kerba
