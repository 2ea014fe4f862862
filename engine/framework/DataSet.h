// TDataSet: the framework's dataset base class.
//
// The base class drives navigation, editing, states, events, bookmarks and the
// notifications to data sources; a descendant supplies the data by overriding
// the protected record-buffer protocol (InternalOpen, GetRecord,
// AllocRecordBuffer, InternalPost, GetFieldData, ...). The base keeps one
// active record buffer, one spare (the temporary buffer, where the next record
// is fetched before it replaces the active one) and points the calculation
// buffer at whichever buffer is being calculated.
//
// What callers see follows the framework users know:
//  - Open fetches the first record; Bof is true after Open and First, Eof after
//    Last; Next on the last record sets Eof and keeps the record; an empty
//    dataset has Bof and Eof both true.
//  - Append/Insert: CheckBrowseMode, CanModify check ("Cannot modify a
//    read-only dataset"), BeforeInsert, BeforeScroll, InitRecord, state dsInsert,
//    OnNewRecord, AfterInsert, AfterScroll.
//  - Edit: CheckBrowseMode, CanModify check, BeforeEdit, InternalEdit, state
//    dsEdit, AfterEdit (Edit on an empty dataset inserts).
//  - Post: UpdateRecord, BeforePost, InternalPost, state dsBrowse, Resync,
//    AfterPost. Cancel: BeforeCancel, (BeforeScroll for an insert),
//    InternalCancel, dsBrowse, Resync, AfterCancel, (AfterScroll).
//    Delete: BeforeDelete, BeforeScroll, InternalDelete, Resync, AfterDelete,
//    AfterScroll. A failing InternalPost / InternalDelete / InternalEdit leaves
//    the state as it was (after the OnPostError / OnDeleteError / OnEditError
//    handler, which may ask for a retry).
//  - Close drops a pending edit without posting it: BeforeClose, InternalClose,
//    AfterClose.
// A descendant's destructor must call Destroying() and then Close(), while its
// own overrides still exist.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Component.h"
#include "DbErrors.h"
#include "DbTypes.h"
#include "Field.h"
#include "FieldDefs.h"
#include "Fields.h"
#include "Stream.h"
#include "Variant.h"

namespace kerba {

class TDataSource;
class TDataSet;

using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet& dataSet, bool& accept)>;
using TDataSetErrorEvent = std::function<void(TDataSet& dataSet, EDatabaseError& error, TDataAction& action)>;

class TDataSet : public TComponent {
 public:
  TDataSet();
  ~TDataSet() override;

  // ---- Opening and closing ----
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  bool Active() const { return state_ != dsInactive && state_ != dsOpening; }
  void SetActive(bool value);
  TDataSetState State() const { return state_; }
  // "Cannot perform this operation on a closed dataset".
  void CheckActive() const;
  // "Cannot perform this operation on an open dataset".
  void CheckInactive() const;

  // ---- Navigation ----
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves up to distance records; returns how far it moved.
  int MoveBy(int distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return activeRecord_ >= recordCount_; }
  // 1-based number of the current record, -1 when unknown (descendant's answer).
  virtual int GetRecNo() { return -1; }
  virtual void SetRecNo(int value) {}
  int RecNo() { return GetRecNo(); }
  // Records visible now, -1 when unknown (descendant's answer).
  virtual int GetRecordCount() { return -1; }
  int RecordCount() { return GetRecordCount(); }

  // ---- Bookmarks ----
  // A bookmark holds BookmarkSize bytes of the descendant's bookmark data.
  // GotoBookmark refuses one of another size ("Record not found"); the
  // descendant's BookmarkValid and CompareBookmarks get any string and treat
  // one of another size as missing.
  // Empty when the active record has no bookmark (empty dataset, new record).
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark& bookmark);
  void FreeBookmark(TBookmark& bookmark) { bookmark.clear(); }
  virtual bool BookmarkValid(const TBookmark& bookmark) { return false; }
  virtual int CompareBookmarks(const TBookmark& a, const TBookmark& b) { return 0; }
  bool BookmarkAvailable();
  TBookmark Bookmark() { return GetBookmark(); }
  void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }

  // ---- Editing ----
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void Refresh();
  // Appends / inserts a record and posts it at once, with the values in field
  // order (an Empty value leaves the field as the new record has it).
  void AppendRecord(const std::vector<TVariant>& values);
  void InsertRecord(const std::vector<TVariant>& values);
  // Gives every field of the record being edited no value.
  void ClearFields();
  // Posts a pending edit when fields were modified, cancels it otherwise.
  void CheckBrowseMode();
  // Asks the data links to store their pending values (deUpdateRecord).
  void UpdateRecord();
  bool Modified() const { return modified_; }
  bool CanModify() { return GetCanModify(); }
  virtual TUpdateStatus UpdateStatus() { return usUnmodified; }

  // Re-reads the buffers around the cursor; rmExact raises "Record not found"
  // when the cursor's record is gone.
  void Resync(TResyncMode mode);
  // The cursor no longer matches the active record (the next UpdateCursorPos
  // re-positions it).
  void CursorPosChanged() { currentRecord_ = -1; }
  // Puts the descendant's cursor on the active record.
  void UpdateCursorPos();

  // ---- Data sources and controls ----
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ != 0; }
  // Tells the data sources (and through them the data links) of an event;
  // deFieldChange also sets Modified, recalculates and fires the field's
  // OnChange. info is the field for deFieldChange, else a number.
  virtual void DataEvent(TDataEvent event, intptr_t info);
  void DataEvent(TDataEvent event, TField* field) { DataEvent(event, reinterpret_cast<intptr_t>(field)); }
  void DataEvent(TDataEvent event, int info) { DataEvent(event, static_cast<intptr_t>(info)); }
  // The data source this dataset follows (a master), if any.
  virtual TDataSource* GetDataSource() { return nullptr; }
  // Whether dataSource's dataset is this one or depends on it through masters.
  bool IsLinkedTo(TDataSource* dataSource);

  // ---- Filters and searches ----
  const std::string& Filter() const { return filterText_; }
  void SetFilter(const std::string& text) { SetFilterText(text); }
  virtual void SetFilterText(const std::string& text) { filterText_ = text; }
  bool Filtered() const { return filtered_; }
  virtual void SetFiltered(bool value) { filtered_ = value; }
  TFilterOptions FilterOptions() const { return filterOptions_; }
  virtual void SetFilterOptions(TFilterOptions options) { filterOptions_ = options; }
  bool FindFirst() { return FindRecord(true, true); }
  bool FindNext() { return FindRecord(false, true); }
  bool FindPrior() { return FindRecord(false, false); }
  bool FindLast() { return FindRecord(true, false); }
  bool Found() const { return found_; }
  // The search behind FindFirst/FindNext/FindPrior/FindLast: (true, true),
  // (false, true), (false, false), (true, false). The base finds nothing.
  virtual bool FindRecord(bool restart, bool goForward) { return false; }
  virtual bool Locate(const std::string& keyFields, const TVariant& keyValues, TLocateOptions options) {
    return false;
  }
  virtual TVariant Lookup(const std::string& keyFields, const TVariant& keyValues, const std::string& resultFields) {
    return TVariant::Null();
  }

  // ---- Fields ----
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  const TFieldDefs& FieldDefs() const { return fieldDefs_; }
  TFields& Fields() { return fields_; }
  const TFields& Fields() const { return fields_; }
  int FieldCount() const { return fields_.Count(); }
  TField* FindField(std::string_view name) const { return fields_.FindField(name); }
  // Raises "Field '%s' not found" (naming the dataset).
  TField* FieldByName(std::string_view name) const { return fields_.FieldByName(name); }
  TField* FieldByNumber(int fieldNo) const { return fields_.FieldByNumber(fieldNo); }
  // The fields named in a ";"-separated list (names trimmed), in order; a name
  // that is not a field raises "Field '%s' not found".
  void GetFieldList(TFieldList& list, std::string_view fieldNames) const;
  void GetFieldList(std::vector<TField*>& list, std::string_view fieldNames) const;
  // One field's value, or an array of values for a ";"-separated list.
  TVariant FieldValues(std::string_view fieldNames) const;
  void SetFieldValues(std::string_view fieldNames, const TVariant& value);
  // Field objects made from FieldDefs (by Open when the dataset has none).
  bool DefaultFields() const { return defaultFields_; }
  // Size of the calculated-fields area of a record buffer.
  int CalcFieldsSize() const { return calcFieldsSize_; }
  bool AutoCalcFields = true;

  // ---- Field data (called by the field objects) ----
  // Copies the field's native value into buffer (nullptr: only asks); false when
  // the field has no value. The by-number form finds the field (FieldByNumber)
  // and asks the by-field form. (A descendant that overrides one of the two
  // brings the other into scope with `using TDataSet::GetFieldData;`.)
  virtual bool GetFieldData(TField* field, void* buffer) { return false; }
  virtual bool GetFieldData(int fieldNo, void* buffer);
  // Stores the native value (nullptr: no value).
  virtual void SetFieldData(TField* field, const void* buffer) {}
  // A stream over a BLOB field's value; nullptr when the dataset has none.
  virtual std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) { return nullptr; }
  // A field's value as the dataset holds it in another state (dsOldValue,
  // dsNewValue, ...), read in that temporary state.
  TVariant GetStateFieldValue(TDataSetState state, TField* field);

  // The active record buffer.
  TRecordBuffer ActiveBuffer() const;

  // ---- Events ----
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;
  TFilterRecordEvent OnFilterRecord;
  TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

 protected:
  // ---- The record-buffer protocol: the descendant's part ----
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& buffer) = 0;
  virtual void GetBookmarkData(TRecordBuffer buffer, void* data) = 0;
  virtual void SetBookmarkData(TRecordBuffer buffer, const void* data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) = 0;
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) = 0;
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
  virtual int GetRecordSize() { return 0; }
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalGotoBookmark(const void* bookmark) = 0;
  virtual void InternalSetToRecord(TRecordBuffer buffer) = 0;
  virtual void InternalInitRecord(TRecordBuffer buffer) {}
  virtual void InternalAddRecord(TRecordBuffer buffer, bool append) {}
  virtual void InternalInsert() {}
  virtual void InternalEdit() {}
  // The base checks required fields ("Field '%s' must have a value").
  virtual void InternalPost();
  virtual void InternalCancel() {}
  virtual void InternalDelete() = 0;
  virtual void InternalRefresh() {}
  // The application's error display (ApplicationHandleCurrentException); call
  // inside a catch block.
  virtual void InternalHandleException();
  virtual bool GetCanModify() { return true; }
  // Zero-fills nothing by default: a descendant with calculated fields clears
  // the calculated-fields area of buffer.
  virtual void ClearCalcFields(TRecordBuffer buffer) {}
  // Told when FieldDefs changed outside an update by the dataset itself.
  virtual void DefChanged(TFieldDefs& defs) {}

  // ---- Hooks around the events ----
  virtual void DoBeforeOpen();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  virtual void DoBeforeInsert();
  virtual void DoAfterInsert();
  virtual void DoBeforeEdit();
  virtual void DoAfterEdit();
  virtual void DoBeforePost();
  virtual void DoAfterPost();
  virtual void DoBeforeCancel();
  virtual void DoAfterCancel();
  virtual void DoBeforeDelete();
  virtual void DoAfterDelete();
  virtual void DoBeforeScroll();
  virtual void DoAfterScroll();
  virtual void DoBeforeRefresh();
  virtual void DoAfterRefresh();
  virtual void DoOnNewRecord();
  virtual void DoOnCalcFields();

  // ---- Services for descendants ----
  void SetState(TDataSetState value);
  // Enters state for a while (no notifications meanwhile); returns the state to
  // give back to RestoreState. Modified survives the visit.
  TDataSetState SetTempState(TDataSetState value);
  void RestoreState(TDataSetState value);
  void SetModified(bool value) { modified_ = value; }
  void SetFound(bool value) { found_ = value; }
  int BookmarkSize() const { return bookmarkSize_; }
  void SetBookmarkSize(int size) { bookmarkSize_ = size; }
  // The buffer being calculated (valid in dsCalcFields and during OnCalcFields).
  TRecordBuffer CalcBuffer() const { return calcBuffer_; }
  // The spare buffer.
  TRecordBuffer TempBuffer() const;
  // Calculates the calculated (and lookup) fields of buffer in dsCalcFields.
  void GetCalcFields(TRecordBuffer buffer);
  // Clears the area, computes lookup fields and fires OnCalcFields for buffer
  // (in the current state).
  void CalculateFields(TRecordBuffer buffer);
  // InternalInitRecord, ClearCalcFields and the bfInserted flag.
  virtual void InitRecord(TRecordBuffer buffer);
  // Asks the field definitions to update themselves (InternalInitFieldDefs when
  // the cursor is open).
  void InitFieldDefs();
  // Makes a field object for every field definition of a known type.
  void CreateFields();
  void DestroyFields();
  // Binds the fields to their definitions (field numbers, calculated-fields
  // offsets and CalcFieldsSize) or unbinds them. A data field without a
  // definition raises "Field '%s' not found"; a type that differs from its
  // definition's raises "Type mismatch for field ...".
  void BindFields(bool binding);
  // Raises "Field '%s' must have a value" for a required data field without one.
  void CheckRequiredFields();
  void CheckCanModify();

 private:
  friend class TDataSource;
  friend class TFieldDefs;

  // Buffer management.
  void AllocateBuffers();
  void FreeBuffers();
  void ClearBuffers();
  void ActivateBuffers();
  void SetCurrentRecord(int index);
  void MoveBuffer(int from, int to);
  bool GetNextRecord();
  bool GetPriorRecord();
  int GetNextRecords();
  int GetPriorRecords();

  void OpenCursor();
  void CloseCursor();
  void DoInternalOpen();
  void BeginInsertAppend();
  void EndInsertAppend();
  void InternalInsertRecord(const std::vector<TVariant>& values, bool append);
  // Runs operation with the cursor on the active record; on a database error
  // asks errorEvent whether to fail, abort or retry.
  template <typename Op>
  void CheckOperation(Op operation, const TDataSetErrorEvent& errorEvent);
  void UpdateCalcFields(TField* field);
  void AddDataSource(TDataSource* dataSource);
  void RemoveDataSource(TDataSource* dataSource);

  TFieldDefs fieldDefs_;
  TFields fields_;
  std::vector<TDataSource*> dataSources_;
  // buffers_[0 .. bufferCount_-1] hold records, buffers_[bufferCount_] is spare.
  std::vector<TRecordBuffer> buffers_;
  int bufferCount_ = 0;
  int recordCount_ = 0;
  int activeRecord_ = 0;
  int currentRecord_ = -1;
  TRecordBuffer calcBuffer_ = nullptr;
  int bookmarkSize_ = 0;
  int calcFieldsSize_ = 0;
  int disableCount_ = 0;
  TDataSetState state_ = dsInactive;
  TDataSetState disableState_ = dsInactive;
  TDataEvent enableEvent_ = deDataSetChange;
  std::vector<bool> savedModified_;
  std::string filterText_;
  TFilterOptions filterOptions_;
  bool filtered_ = false;
  bool found_ = false;
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  bool defaultFields_ = false;
  bool internalOpenComplete_ = false;
};

}  // namespace kerba
