// TKerbaDataset: the engine's dataset class.
//
// It maps the framework's record-buffer protocol (open, close, fetch a record
// into a buffer, bookmarks, record numbers, the editing cycle) onto the record
// store of an open table (TKerbaCursor). It knows nothing of files: a
// descendant fills the store through InternalLoad (the table component reads a
// file, clones another dataset or reads a stream) and writes it through
// InternalSave.
//
// What the dataset adds on top of the store is the view: an ordered list of
// references to the store's live records that pass the range and the filter,
// sorted by the index fields, with a current index into it (-1 before the
// first record, the view's count after the last). Every navigation works on
// the view; every edit goes through to the store and is mirrored in the view.
// Bookmarks are store entries by identity.
//
// A descendant's destructor must call Destroying() and then Close(), while its
// own overrides still exist (the framework's rule).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/KerbaCustomDatabase.h"
#include "dataset/KerbaMasterLink.h"
#include "dataset/KeyBuffer.h"
#include "dataset/ViewKeyCache.h"
#include "framework/DataSet.h"
#include "platform/ImageBuffer.h"
#include "query/KerbaColumnFilter.h"
#include "query/KerbaCondition.h"
#include "storage/KerbaCompare.h"
#include "storage/KerbaCursor.h"

namespace kerba {

class TKerbaDataset;
class TKerbaBlobStream;

// Fired when the store drops a record's values for good; recordData is the
// record's UserData, which the store sets to nil afterwards.
using TDestroyRecDataEvent = std::function<void(TKerbaDataset& sender, void*& recordData)>;
// Loading progress, a whole percentage.
using TCallbackEvent = std::function<void(TKerbaDataset& sender, int percent)>;

// How far a load has come: first the table file's bytes read (by a table
// component that loads a file), then a protected image's bytes deciphered,
// then the image's records parsed.
enum TLoadPhase { lpReadFile, lpDecipher, lpReadRecords };
struct TLoadProgress {
  TLoadPhase Phase;
  int64_t Done;   // bytes read, bytes deciphered, or records parsed
  int64_t Total;  // the file's size, the enciphered bytes, or the records the image declares
};
// Fired after every few megabytes read or deciphered and whenever the parsed records' whole
// percentage changes. The handler must not use the dataset; it may raise
// (EAbort to stop), and the open then fails with its error and leaves the
// dataset closed with nothing of the table read.
using TLoadProgressEvent = std::function<void(TKerbaDataset& sender, const TLoadProgress& progress)>;

class TKerbaDataset : public TDataSet {
 public:
  TKerbaDataset();
  ~TKerbaDataset() override;

  // ---- Published properties ----
  // "KerbaDB Engine v5.10"; writing it is accepted and ignored.
  std::string Version() const;
  void SetVersion(const std::string&) {}
  bool ReadOnly() const { return readOnly_; }
  // Posts or cancels a pending edit first (the framework's browse-mode check).
  void SetReadOnly(bool value);
  TKerbaCustomDatabase* Database() const { return database_; }
  // A different database closes the dataset first.
  virtual void SetDatabase(TKerbaCustomDatabase* value);
  const std::string& IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(const std::string& value);
  const std::string& RangeFieldNames() const { return rangeFieldNames_; }
  void SetRangeFieldNames(const std::string& value);
  TKerbaSortOptions SortOptions() const { return sortOptions_; }
  void SetSortOptions(TKerbaSortOptions value);
  const std::string& OriginText() const { return originText_; }
  virtual void SetOriginText(const std::string& text) { originText_ = text; }

  // The master this dataset follows, through a data source of a TKerbaDataset:
  // only its records whose RangeFieldNames values equal the master's current
  // MasterFields values (paired by position) are shown, and a new record takes
  // those values. Raises "Circular data link" when the source's dataset is
  // this one or follows it (nothing changes then), and "Use only TKerbaDataset
  // descendants for master-detail relationship" for another kind of dataset
  // (the source stays set). The data source is the caller's; when it goes
  // away the link forgets it and the detail shows all its records.
  TDataSource* MasterSource() const;
  void SetMasterSource(TDataSource* value);
  const std::string& MasterFields() const;
  void SetMasterFields(const std::string& value);
  TKerbaMasterLink& MasterLink() const { return *masterLink_; }

  std::string Notes;               // free text; the engine never reads it
  bool PartialOpen = false;        // keep what a damaged image holds and say why
  TKerbaSaveOptions SaveOptions = 0;
  std::string UniqueFieldNames;    // key of the duplicate check and of Refresh
  bool CheckKeyViolation = false;  // check UniqueFieldNames on every post
  // The stream a descendant loads from in its stream load mode; the caller's.
  TStream* LoadingStream = nullptr;

  TDestroyRecDataEvent OnDestroyRecordData;
  TFilterRecordEvent OnFindRecord;  // kept for callers; the engine never fires it
  TNotifyEvent OnNeedToSaveChange;  // ChangeCount left or reached zero
  TCallbackEvent OnCallback;        // taken when a store is created
  TLoadProgressEvent OnLoadProgress;  // read at every report

  // ---- Engine operations ----
  // Fills the store from the table image in the caller's stream, read from its
  // position to its end; the stream stays the caller's. In PartialOpen mode a
  // damaged image keeps what was read before the damage (the reason is shown
  // and kept in LoadMessage); when not even a field description was read, the
  // load fails with "Error opening table: " and the reason.
  void LoadFromStream(TStream& stream);
  // The same with a stream the dataset takes over: read from its start, then freed.
  void LoadFromStream(std::unique_ptr<TStream> stream);
  // The same with a whole image the store may keep: BLOB values point into it
  // until they are changed, instead of being copied.
  void LoadFromImage(TSharedImage image);
  // Why the last load in PartialOpen mode stopped reading early; empty when
  // the image was read whole or the store was not read from an image (a
  // clone). Every load starts by clearing it.
  const std::string& LoadMessage() const { return loadMessage_; }
  // Writes the table to a file with SaveOptions; nothing without a store.
  // Raises a database error, with the file untouched, when the table holds
  // what a table file cannot carry.
  void SaveToFile(const std::string& fileName);
  // Rebuilds the view: live records in range and passing the filter, sorted by
  // the index fields. resetPosition starts before the first record; otherwise
  // the current record is kept when it is still in the view. A rebuild that
  // fails (the filter or OnFilterRecord raises) leaves the view and the
  // current record as they were, no longer counted as sorted.
  void RebuildView(bool resetPosition);
  // Posts a pending edit, then writes the table (InternalSave).
  virtual void SaveChanges();
  // Undoes every change since the last commit.
  virtual void CancelChanges();
  // Accepts every change in memory (after the table was written).
  virtual void CommitChanges();
  // Gives every field its Origin.
  virtual void SetFieldOrigins();

  // Clones: datasets that share this dataset's store, in the order they were
  // attached; Clone(index) is one of them (0 <= index < CloneCount()).
  void AttachClone(TKerbaDataset* clone);
  void DetachClone(TKerbaDataset* clone);
  int CloneCount() const { return static_cast<int>(clones_.size()); }
  TKerbaDataset* Clone(int index) const { return clones_[static_cast<size_t>(index)]; }

  // "Cannot do this operation on closed dataset" when no store is open.
  void CheckOpen() const;
  int ChangeCount() const { return changeCount_; }
  bool HasChanges() const { return changeCount_ > 0; }
  // The view is in index order, as comparisons order the index fields now.
  bool ViewSorted() const;
  bool RangeActive() const { return rangeActive_; }
  // The record store (nil before the first load); shared with clones.
  TKerbaCursor* Store() const { return store_; }

  // ---- Keys, ranges and searches ----
  // (Re)initialises a key buffer from its field names (fieldNames serves the
  // search key; the others take IndexFieldNames or RangeFieldNames).
  void InitKeyBuffer(TKeyBufferKind kind, std::string_view fieldNames = {});
  // Fills a key buffer from TAB-separated values and makes it current;
  // fieldNames names the fields of the search key (the range bounds take
  // RangeFieldNames, the index key IndexFieldNames).
  void SetKeyValues(TKeyBufferKind kind, std::string_view values, std::string_view fieldNames = {});
  // The named fields' values of dataSet's current record as text, each followed
  // by a TAB; each text reads back to exactly its value (KeyValueText.h).
  static std::string FieldValuesText(TDataSet& dataSet, std::string_view fieldNames);
  // Restricts the view to the records whose RangeFieldNames values lie between
  // the two value lists, both inclusive.
  void SetRange(std::string_view startValues, std::string_view endValues);
  void ApplyRange();
  void CancelRange();
  // Whether a record lies inside the range.
  bool InRange(const TKerbaRecord* record) const;
  // The first view index at or after start whose record equals the current key
  // buffer; -1 when none.
  int FindKeyInView(int start, bool binary) const;
  // Whether a search on these names may be binary (a leading part of the
  // index, case-sensitive order, view still sorted).
  bool CanBinarySearch(std::string_view fieldNames) const;
  TKeyBuffer* KeyBuffer(TKeyBufferKind kind) const { return keyBuffers_[kind].get(); }
  // Makes the first record of the view whose keyFields (";"-separated) equal
  // keyValues (one value, or an array of one per key field) the current one.
  // Without options by the key comparison of the store (binary when the keys
  // lead the index); with loCaseInsensitive or loPartialKey by the fields'
  // values, record after record (the options touch only text fields). Not
  // found: false, and the current record stays. REQUIRES: Active.
  bool Locate(const std::string& keyFields, const TVariant& keyValues, TLocateOptions options) override;
  // The values of resultFields (one value, or an array for several names) of
  // the first record whose keyFields equal keyValues exactly, with its
  // calculated fields computed; Null when none. Never moves and fires no
  // scroll events. REQUIRES: Active.
  TVariant Lookup(const std::string& keyFields, const TVariant& keyValues, const std::string& resultFields) override;
  // The search behind FindFirst, FindNext, FindPrior and FindLast: the next
  // record in the direction that passes the Filter text and OnFilterRecord,
  // whether Filtered is set or not (OnFindRecord is not consulted).
  bool FindRecord(bool restart, bool goForward) override;
  TKeyBuffer* CurrentKeyBuffer() const { return currentKey_; }
  void SetCurrentKeyBuffer(TKeyBufferKind kind) { currentKey_ = keyBuffers_[kind].get(); }

  // ---- The view ----
  int ViewCount() const { return static_cast<int>(view_.size()); }
  TKerbaRecord* ViewRecord(int index) const { return view_[static_cast<size_t>(index)]; }
  int CurrentIndex() const { return currentIndex_; }
  // The store record that the active buffer was filled from (nil for a new one).
  TKerbaRecord* ActiveRecord() const;
  // A field's value, and its display text (DisplayText: display formats,
  // dates in the format settings), in the view's record at index, read
  // without moving the current record, without fetching it into a buffer and
  // without events: what a grid needs to show any row of a large view. The
  // record being edited reads with its pending changes; a new record is not
  // in the view until it is posted. Calculated and lookup fields read Null
  // (they exist only in record buffers). BLOB-kind fields read their content
  // (DisplayText shows "(MEMO)" and the like). A value is read as the view
  // stands now: the index is valid until the view changes (a post, delete,
  // filter, range, sort or reload).
  // REQUIRES: Active; 0 <= index < ViewCount() ("Record not found" otherwise);
  // field is one of this dataset's fields ("Field '%s' not found" otherwise).
  TVariant ViewFieldValue(int index, TField* field);
  std::string ViewFieldText(int index, TField* field);

  // A bookmark: the store entry's address and the store's generation.
  static constexpr int kBookmarkSize = sizeof(TKerbaRecord*) + sizeof(uint64_t);

  // ---- Framework overrides (public in the framework) ----
  // The current record's number in the view; -1 while inserting and when the view is empty.
  int GetRecNo() override;
  void SetRecNo(int value) override;
  int GetRecordCount() override;
  bool BookmarkValid(const TBookmark& bookmark) override;
  int CompareBookmarks(const TBookmark& a, const TBookmark& b) override;
  TUpdateStatus UpdateStatus() override;
  void SetFilterText(const std::string& text) override;
  void SetFiltered(bool value) override;
  // Rebuilds the view of a filtered open dataset, as a new Filter text does.
  void SetFilterOptions(TFilterOptions options) override;
  bool GetFieldData(TField* field, void* buffer) override;
  bool GetFieldData(int fieldNo, void* buffer) override;
  void SetFieldData(TField* field, const void* buffer) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  TDataSource* GetDataSource() override;

  // ---- Filter ----
  // The conditions parsed from the Filter text; nil when the text is empty.
  // Valid until the Filter text changes or the dataset is destroyed.
  const TKerbaCFieldList* FilterConditions() const { return conditions_.get(); }
  // The text of a store record's value of a field, as LIKE matches it.
  std::string ValueToText(const TKerbaField& field, const TKerbaRecord* record) const;

  // ---- Field data ----
  // The record image that field access uses in the current state; nil when none.
  uint8_t* GetStateBuffer();
  // The slot offset of the data field with that 1-based number.
  int32_t GetFieldOffset(int fieldNo) const;
  int32_t RecordSize() const { return recordSize_; }

 protected:
  // Tells OnLoadProgress, when set.
  void ReportLoadProgress(TLoadPhase phase, int64_t done, int64_t total);

  // ---- The engine's own seams for descendants ----
  // Fills the store when the dataset opens or refreshes (LoadFromStream or AttachClone).
  virtual void InternalLoad() = 0;
  // Writes the table to its own file when there are unsaved changes.
  virtual void InternalSave() = 0;
  // Releases the store; the destructor calls it. A store taken from a clone
  // source is only forgotten, a store this dataset loaded is destroyed.
  virtual void InternalFreeStore();
  // Told when a clone source goes away while this dataset is attached to it:
  // the dataset has been closed and detached; a descendant forgets the source.
  virtual void CloneSourceDestroyed(TKerbaDataset* source) {}

  // Makes one field definition per store field description, in their order.
  void FillFieldDefs(const TKerbaFieldList& fields);

  // Counts a started change: ChangeCount + 1, OnNeedToSaveChange when it
  // became 1, the database's list of changed datasets.
  void CountChange();

  // The password that a newly created store is given (the table's Password).
  const std::string& TablePassword() const { return tablePassword_; }
  void SetTablePassword(const std::string& password) { tablePassword_ = password; }

  // ---- Record-buffer protocol ----
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  void GetBookmarkData(TRecordBuffer buffer, void* data) override;
  void SetBookmarkData(TRecordBuffer buffer, const void* data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  int GetRecordSize() override { return recordSize_; }
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() override;
  void InternalInitFieldDefs() override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalGotoBookmark(const void* bookmark) override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InternalAddRecord(TRecordBuffer buffer, bool append) override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;
  void InternalRefresh() override;
  void InternalHandleException() override;
  bool GetCanModify() override;
  void ClearCalcFields(TRecordBuffer buffer) override;
  void Notification(TComponent* component, TOperation operation) override;

  // ---- Editing hooks ----
  void DoBeforeInsert() override;
  void DoBeforeEdit() override;
  void DoBeforeDelete() override;
  void DoOnNewRecord() override;

  // ---- Posting ----
  void PostNewRecord(TRecordBuffer buffer);
  void PostModifiedRecord(TRecordBuffer buffer);
  // Moves a just-posted new record (last in the view) to its place in index order.
  void MoveNewRecordIntoOrder();
  // Whether the view record at index stands in index order (case-sensitive,
  // as the binary search reads it) beside its neighbours.
  bool InOrderAt(int index) const;

  // ---- Filter ----
  // Checks the filter conditions against the store's fields and compiles
  // their constants and masks; raises "Field %s is not found" (naming the
  // dataset) and the invalid-mask error. Nothing without conditions or store.
  void PrepareFilter();
  // Whether a store record satisfies every filter condition (true without
  // conditions). REQUIRES: PrepareFilter since the store was last filled.
  bool RecordPassesFilter(const TKerbaRecord* record);
  // Appends the live records that pass the prepared filter conditions, tested
  // over column copies, and returns true; false, with records untouched, when
  // the conditions need testing record by record.
  bool SelectByColumns(std::vector<TKerbaRecord*>& records);
  // Drops the filter conditions; the dataset then has none.
  void DiscardConditions();
  // The search of Locate and Lookup; on success the current index is the
  // found record's (the caller resynchronises).
  bool SearchKey(const std::string& keyFields, const TVariant& keyValues, TLocateOptions options);

  // ---- Following a master ----
  // Sets the range to the master's current key when a master is followed.
  void ApplyMasterRange();
  // Copies the master's key values into a new record when a master is followed.
  void AssignMasterKeyValues();

 private:
  friend class TKerbaBlobStream;

  TRecordBuffer StateBufferForRecNo() const;
  // Makes the field objects read the view's record at index (the temporary
  // filter state over that record); the edited record keeps the edit state.
  // Returns the state to give back to LeaveViewRecord with the record that
  // was under test before.
  TDataSetState EnterViewRecord(int index, TField* field, const TKerbaRecord*& previous);
  void LeaveViewRecord(TDataSetState saved, const TKerbaRecord* previous);
  TKerbaRecord* BufferRecord(TRecordBuffer buffer) const;
  void CollectViewRecords(std::vector<TKerbaRecord*>& records);
  void ReloadView();
  void CloseAfterFailedReload();
  void FillView();
  // The position of record in the view, trying hint and the current index
  // before a scan; -1 when it is not there.
  int ViewIndexOf(const TKerbaRecord* record, int hint) const;
  // The store record named by a bookmark; nil when the bookmark names none.
  // stale: the bookmark was taken from an earlier store (before a reload).
  TKerbaRecord* BookmarkRecord(const TBookmark& bookmark, bool& stale) const;
  TKerbaRecord* BookmarkRecord(const TBookmark& bookmark) const;
  // A number that no store of any dataset had before.
  static uint64_t NewStoreGeneration();
  bool IsStoreRecord(const TKerbaRecord* record) const;
  uint8_t* CalcArea(uint8_t* image) const { return image + recordSize_; }
  const TKerbaField* StoreFieldOf(const TField* field) const;

  // Clears LoadMessage, then fills the store through the descendant.
  void LoadStore();
  void LoadImage(const uint8_t* image, size_t size, TSharedImage owner = nullptr);
  void PrepareStore();
  void ReleaseStore();
  void ReleaseClones();
  void CaptureLayout();
  bool LayoutMatchesStore() const;
  void CacheDefaultTexts();
  void CreateKeyBuffers();
  void FreeKeyBuffers();
  void ResolveKeyBuffersAgain();
  static void WriteKeyAlignments(TKeyBuffer& key);
  void FreeBufferValues(uint8_t* image) const;
  void DropEditSnapshot();
  void UncountChange();
  void ChangesEnded();
  void ApplyDefaultValues();
  void CreateMasterLink();
  // The link is active and names at least one master field.
  bool FollowsMaster() const;
  void MasterChanged();
  void MasterDisabled();
  void RegisterBlobStream(TKerbaBlobStream* stream);
  void UnregisterBlobStream(TKerbaBlobStream* stream);
  void DetachBlobStreams();
  // The two ways of SearchKey; each returns the found view index or -1.
  int SearchKeyExact(const TKeyBuffer& key, const std::string& keyFields, const TVariant& keyValues);
  int SearchKeyByValues(const TKeyBuffer& key, const TVariant& keyValues, TLocateOptions options);
  // The search key as it stands, through the key cache when it can answer.
  int FindExactKey(const TKeyBuffer& key, bool binary);
  // Whether the record passes the Filter text and OnFilterRecord (in dsFilter).
  bool RecordAccepted(const TKerbaRecord* record, bool byText);

  bool GetCalcFieldData(TField* field, uint8_t* image, void* buffer);
  void SetCalcFieldData(TField* field, uint8_t* image, const void* buffer);
  bool GetDataFieldData(TField* field, const uint8_t* image, void* buffer);
  void SetDataFieldData(TField* field, uint8_t* image, const void* buffer);

  // The store in use, and the one this dataset loaded and owns (nil for a clone).
  TKerbaCursor* store_ = nullptr;
  std::unique_ptr<TKerbaCursor> ownedStore_;
  // Which filling of the store the bookmarks refer to: renewed whenever the
  // store is cleared, reloaded or released; a clone takes its source's.
  uint64_t storeGeneration_ = NewStoreGeneration();
  TKerbaDataset* cloneSource_ = nullptr;
  std::vector<TKerbaDataset*> clones_;
  TKerbaCustomDatabase* database_ = nullptr;

  std::vector<TKerbaRecord*> view_;
  int currentIndex_ = -1;
  int32_t recordSize_ = 0;
  int32_t bufferSize_ = 0;
  // The layout the record buffers were made with: record size and the offsets
  // of the slots that own blocks, so buffers are freed right even when the
  // store has gone or been reloaded.
  int32_t layoutRecordSize_ = 0;
  std::vector<int32_t> ownedSlots_;
  std::vector<TKerbaFieldKind> layoutKinds_;
  // Store default texts by position in the field list, taken at open.
  std::vector<std::string> defaultTexts_;

  std::string originText_;
  std::string loadMessage_;
  std::string tablePassword_;
  std::string indexFieldNames_;
  std::string rangeFieldNames_;
  TKerbaSortOptions sortOptions_ = 0;
  bool readOnly_ = false;
  bool viewReady_ = false;
  // A refresh is loading the store again (LoadFromStream is then allowed on
  // the open dataset).
  bool reloading_ = false;
  // The store is reading an image: its record counts are load progress.
  bool loadingImage_ = false;
  bool rangeActive_ = false;
  bool viewSorted_ = false;
  // Whether each index field ordered by length (OrdersByLength) when the view
  // was sorted: the store's field descriptions are shared, and a key of this
  // dataset or of a clone may switch a short text's order later.
  std::vector<bool> sortedByLength_;
  int changeCount_ = 0;
  const TKerbaRecord* recordUnderTest_ = nullptr;
  std::unique_ptr<TKerbaCFieldList> conditions_;
  TViewKeyCache keyCache_;  // serves repeated exact searches of a large sorted view
  // Changes whenever view_ changes (records, their order or their number),
  // so that copies made from the view know when they are current.
  uint64_t viewVersion_ = 0;
  TKerbaColumnFilter columnFilter_;  // column copies for the filter's view rebuilds

  std::array<std::unique_ptr<TKeyBuffer>, kKeyBufferCount> keyBuffers_;
  TKeyBuffer* currentKey_ = nullptr;

  // The values of a record that was already changed when its edit began, so
  // that cancelling the edit gives back exactly those values.
  uint8_t* editSnapshot_ = nullptr;
  TKerbaRecord* editSnapshotRecord_ = nullptr;

  std::vector<TKerbaBlobStream*> blobStreams_;
  // Counts the edits and inserts begun, so that a BLOB stream writes back only
  // into the edit it was opened in.
  uint64_t editSerial_ = 0;
  std::unique_ptr<TKerbaMasterLink> masterLink_;
};

}  // namespace kerba
