/*
 * Implements the dataset engine that descendants build on: opening and closing, a window of record
 * buffers filled by GetRecord, navigation, bookmarks, the edit, insert, post, cancel and delete
 * states, notifications to data sources, calculated fields and field binding. Descendants supply
 * the Internal* operations, GetRecord and the buffer and bookmark primitives, and this class
 * decides when each runs while keeping recordCount_, activeRecord_, currentRecord_, bof_ and eof_
 * consistent. The window holds one record (bufferCount_ 1) plus a spare slot at index recordCount_
 * that receives each fetch. State changes go through SetState, which broadcasts deUpdateState, and
 * DataEvent forwards events to every attached data source unless controls are disabled. Failure
 * paths restore what they can, notify through Quietly and rethrow.
 */
#include "DataSet.h"

#include <algorithm>

#include "DataSource.h"
#include "DbConsts.h"
#include "platform/Cp1251.h"

namespace kerba {

using namespace dbconsts;

namespace {

// dsSetKey counts as an edit mode here, so UpdateRecord and ClearFields accept it.
bool IsEditMode(TDataSetState s) { return s == dsEdit || s == dsInsert || s == dsSetKey; }

// Runs a clean-up step while an exception is already on its way out: a second
// failure there must not replace the first.
template <typename F>
void Quietly(F f) {
  // Everything f throws is discarded, so the caller's following throw; rethrows the first
  // exception.
  try {
    f();
  } catch (...) {
  }
}

// The next name of a ";"-separated list, blanks trimmed; pos moves past it.
std::string_view ExtractFieldName(std::string_view names, size_t& pos) {
  size_t end = names.find(';', pos);
  if (end == std::string_view::npos) end = names.size();
  std::string_view name = names.substr(pos, end - pos);
  // pos moves past the semicolon, or to the end after the last name, so callers loop while pos <
  // size. For "A; B": the first call gives "A" with pos 2, and the second gives " B", trimmed to
  // "B", with pos 4. A trailing semicolon adds no empty name.
  pos = end < names.size() ? end + 1 : end;
  while (!name.empty() && static_cast<unsigned char>(name.front()) <= ' ') name.remove_prefix(1);
  while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.remove_suffix(1);
  return name;
}

}  // namespace

TDataSet::TDataSet() : fieldDefs_(this), fields_(this) {}

TDataSet::~TDataSet() {
  // Marks the dataset as destroying and tells free-notification subscribers; a second call after a
  // descendant's own Destroying is harmless.
  Destroying();
  // A descendant closes the dataset in its own destructor, where its buffer
  // operations still exist; here only the links are dropped.
  state_ = dsInactive;
  while (!dataSources_.empty()) RemoveDataSource(dataSources_.back());
}

// ---------------------------------------------------------------------------
// Opening and closing

void TDataSet::CheckActive() const {
  if (state_ == dsInactive) DatabaseError(SDataSetClosed, this);
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(SDataSetOpen, this);
}

void TDataSet::SetActive(bool value) {
  // Opening an open dataset or closing a closed one fires no events.
  if (Active() == value) return;
  if (value) {
    // BeforeOpen can raise before anything is opened; the state turns to dsBrowse only after
    // OpenCursor succeeds, and AfterScroll fires only when a first record was fetched.
    DoBeforeOpen();
    OpenCursor();
    SetState(dsBrowse);
    DoAfterOpen();
    if (!IsEmpty()) DoAfterScroll();
  } else {
    // BeforeClose can raise while nothing has changed yet, so the dataset stays open.
    if (!IsDestroying()) DoBeforeClose();
    // The state goes to dsInactive before CloseCursor, so links go inactive before the buffers are
    // freed.
    SetState(dsInactive);
    try {
      CloseCursor();
    } catch (...) {
      // The descendant refused to close (InternalClose raised before closing
      // anything): the dataset stays open, back on its cursor's record.
      if (IsCursorOpen()) {
        Quietly([&] {
          // CloseCursor had already freed the buffers, so they are allocated again and Resync
          // refetches the cursor's record.
          AllocateBuffers();
          internalOpenComplete_ = true;
          SetState(dsBrowse);
          Resync({});
        });
      }
      throw;
    }
    if (!IsDestroying()) DoAfterClose();
  }
}

void TDataSet::OpenCursor() {
  try {
    // The state is still not dsBrowse here, so a failure needs only the cursor closed.
    DoInternalOpen();
  } catch (...) {
    // A failed open leaves the dataset closed, and the descendant closes what
    // it had opened.
    Quietly([&] { CloseCursor(); });
    throw;
  }
}

void TDataSet::DoInternalOpen() {
  // defaultFields_ records whether no fields existed before InternalOpen; CloseCursor resets it.
  defaultFields_ = fields_.Count() == 0;
  InternalOpen();
  internalOpenComplete_ = true;
  AllocateBuffers();
  // With bufferCount_ 1 this fetches at most one record; an empty dataset keeps recordCount_ 0 and
  // eof_ true from ClearBuffers.
  GetNextRecords();
  bof_ = true;
}

void TDataSet::CloseCursor() {
  // Buffers are freed before InternalClose, so the descendant's FreeRecordBuffer runs while its
  // cursor is still open.
  internalOpenComplete_ = false;
  ClearBuffers();
  FreeBuffers();
  InternalClose();
  defaultFields_ = false;
}

void TDataSet::AllocateBuffers() {
  // One record buffer and the spare.
  ClearBuffers();
  // Slot 0 is the window and slot 1 the spare, which is TempBuffer while a record is loaded and
  // the first calcBuffer_.
  buffers_.reserve(2);
  while (buffers_.size() < 2) buffers_.push_back(AllocRecordBuffer());
  bufferCount_ = 1;
  calcBuffer_ = buffers_[1];
}

void TDataSet::FreeBuffers() {
  // The members are emptied before any FreeRecordBuffer call, so the dataset never points at a
  // freed buffer, even if one call raises.
  std::vector<TRecordBuffer> buffers = std::move(buffers_);
  buffers_.clear();
  bufferCount_ = 0;
  calcBuffer_ = nullptr;
  for (TRecordBuffer& buffer : buffers)
    if (buffer != nullptr) FreeRecordBuffer(buffer);
}

// ---------------------------------------------------------------------------
// Record buffers

void TDataSet::ClearBuffers() {
  // Allocated buffers are kept; only the window is marked empty, and currentRecord_ -1 makes the
  // next SetCurrentRecord reposition the cursor.
  recordCount_ = 0;
  activeRecord_ = 0;
  currentRecord_ = -1;
  bof_ = true;
  eof_ = true;
}

void TDataSet::ActivateBuffers() {
  recordCount_ = 1;
  activeRecord_ = 0;
  bof_ = false;
  eof_ = false;
}

TRecordBuffer TDataSet::ActiveBuffer() const {
  return buffers_.empty() ? nullptr : buffers_[static_cast<size_t>(activeRecord_)];
}

TRecordBuffer TDataSet::TempBuffer() const {
  // The spare is the slot just past the loaded records: slot 1 with a record loaded, slot 0 in an
  // empty window.
  return buffers_.empty() ? nullptr : buffers_[static_cast<size_t>(recordCount_)];
}

void TDataSet::SetCurrentRecord(int index) {
  // The descendant is repositioned only when its cursor is not already on that buffer.
  if (currentRecord_ == index) return;
  TRecordBuffer buffer = buffers_[static_cast<size_t>(index)];
  // A bfBOF or bfEOF buffer is a new record placed at one end, so the cursor goes to that end
  // instead of to a record.
  switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted: InternalSetToRecord(buffer); break;
    case bfBOF: InternalFirst(); break;
    case bfEOF: InternalLast(); break;
  }
  currentRecord_ = index;
}

void TDataSet::UpdateCursorPos() {
  if (recordCount_ > 0) SetCurrentRecord(activeRecord_);
}

void TDataSet::MoveBuffer(int from, int to) {
  if (from == to) return;
  TRecordBuffer buffer = buffers_[static_cast<size_t>(from)];
  if (from < to)
    std::move(buffers_.begin() + from + 1, buffers_.begin() + to + 1, buffers_.begin() + from);
  else
    std::move_backward(buffers_.begin() + to, buffers_.begin() + from, buffers_.begin() + from + 1);
  buffers_[static_cast<size_t>(to)] = buffer;
}

bool TDataSet::GetNextRecord() {
  TGetMode mode = gmNext;
  if (recordCount_ > 0) {
    SetCurrentRecord(recordCount_ - 1);
    // A new record that is not posted yet stands before the cursor's record.
    if (state_ == dsInsert && currentRecord_ == activeRecord_ && GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
      mode = gmCurrent;
  }
  // The fetch lands in the spare slot. The first record activates the window, a window with room
  // grows, and a full window rotates its oldest buffer into the spare, so the new record ends
  // last. With one buffer and one record, [old,new] becomes [new,old] and recordCount_ stays 1.
  const bool ok = GetRecord(buffers_[static_cast<size_t>(recordCount_)], mode, true) == grOK;
  if (ok) {
    if (recordCount_ == 0)
      ActivateBuffers();
    else if (recordCount_ < bufferCount_)
      ++recordCount_;
    else
      MoveBuffer(0, recordCount_);
    currentRecord_ = recordCount_ - 1;
  } else {
    // A failed fetch leaves the loaded records as they were and calls CursorPosChanged.
    CursorPosChanged();
  }
  return ok;
}

bool TDataSet::GetPriorRecord() {
  if (recordCount_ > 0) SetCurrentRecord(0);
  // The fetched record is rotated to the front. In a full window the last record falls into the
  // spare; otherwise the count and activeRecord_ grow, so the active record keeps its buffer.
  const bool ok = GetRecord(buffers_[static_cast<size_t>(recordCount_)], gmPrior, true) == grOK;
  if (ok) {
    if (recordCount_ == 0) {
      ActivateBuffers();
    } else {
      MoveBuffer(recordCount_, 0);
      if (recordCount_ < bufferCount_) {
        ++recordCount_;
        ++activeRecord_;
      }
    }
    currentRecord_ = 0;
  } else {
    CursorPosChanged();
  }
  return ok;
}

int TDataSet::GetNextRecords() {
  int n = 0;
  while (recordCount_ < bufferCount_ && GetNextRecord()) ++n;
  return n;
}

int TDataSet::GetPriorRecords() {
  int n = 0;
  while (recordCount_ < bufferCount_ && GetPriorRecord()) ++n;
  return n;
}

void TDataSet::Resync(TResyncMode mode) {
  if (buffers_.empty()) return;
  TRecordBuffer temp = buffers_[static_cast<size_t>(recordCount_)];
  if (mode.Contains(rmExact)) {
    CursorPosChanged();
    // rmExact requires the record exactly at the cursor, as after InternalGotoBookmark; otherwise
    // it raises SRecordNotFound.
    if (GetRecord(temp, gmCurrent, true) != grOK) DatabaseError(SRecordNotFound, this);
  } else if (GetRecord(temp, gmCurrent, false) != grOK && GetRecord(temp, gmNext, false) != grOK &&
             GetRecord(temp, gmPrior, false) != grOK) {
    // No record at, after or before the cursor: the window is emptied and links see an empty
    // dataset.
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  // The number of records to load before the refetched one: (bufferCount_-1)/2 to centre it, else
  // its old slot. With bufferCount_ 1 both give 0.
  int count = mode.Contains(rmCenter) ? (bufferCount_ - 1) / 2 : activeRecord_;
  MoveBuffer(recordCount_, 0);
  ActivateBuffers();
  currentRecord_ = 0;
  try {
    while (count > 0 && GetPriorRecord()) --count;
    GetNextRecords();
    GetPriorRecords();
  } catch (...) {
    // Links are told even on failure, so they show whatever was loaded.
    Quietly([&] { DataEvent(deDataSetChange, 0); });
    throw;
  }
  DataEvent(deDataSetChange, 0);
}

// ---------------------------------------------------------------------------
// Navigation

void TDataSet::First() {
  // Pending edits are posted or cancelled first, and BeforeScroll can still stop the move before
  // any buffer changes.
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalFirst();
    GetNextRecord();
    GetNextRecords();
  } catch (...) {
    bof_ = true;
    Quietly([&] { DataEvent(deDataSetChange, 0); });
    throw;
  }
  // Set after loading, because ActivateBuffers clears bof_.
  bof_ = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalLast();
    GetPriorRecord();
    GetPriorRecords();
  } catch (...) {
    eof_ = true;
    Quietly([&] { DataEvent(deDataSetChange, 0); });
    throw;
  }
  // Set after loading for the same reason as bof_ in First.
  eof_ = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  int result = 0;
  DoBeforeScroll();
  // A zero distance, or a move toward an end already reached, returns 0 after BeforeScroll but
  // without AfterScroll.
  if (!((distance > 0 && !eof_) || (distance < 0 && !bof_))) return 0;
  bof_ = false;
  eof_ = false;
  int scrollSize = 0;
  try {
    while (distance > 0) {
      if (activeRecord_ < recordCount_ - 1) {
        ++activeRecord_;
      } else {
        // step is how far the window's content shifts: 0 while the window grows, 1 when a full
        // window rotates. With one buffer, MoveBy(3) with two records left gives scrollSize 2,
        // result 2 and eof_ true.
        const int step = recordCount_ < bufferCount_ ? 0 : 1;
        if (!GetNextRecord()) {
          eof_ = true;
          break;
        }
        scrollSize += step;
      }
      --distance;
      ++result;
    }
    while (distance < 0) {
      if (activeRecord_ > 0) {
        --activeRecord_;
      } else {
        const int step = recordCount_ < bufferCount_ ? 0 : -1;
        if (!GetPriorRecord()) {
          bof_ = true;
          break;
        }
        scrollSize += step;
      }
      ++distance;
      --result;
    }
  } catch (...) {
    // Links get the scroll made so far, even on failure.
    Quietly([&] { DataEvent(deDataSetScroll, scrollSize); });
    throw;
  }
  DataEvent(deDataSetScroll, scrollSize);
  DoAfterScroll();
  return result;
}

// ---------------------------------------------------------------------------
// Bookmarks

bool TDataSet::BookmarkAvailable() {
  // Only a posted record has a bookmark: bfCurrent excludes new records and the bfBOF and bfEOF
  // buffers.
  return (state_ == dsBrowse || state_ == dsEdit || state_ == dsInsert) && !IsEmpty() &&
         GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

TBookmark TDataSet::GetBookmark() {
  if (!BookmarkAvailable() || bookmarkSize_ <= 0) return TBookmark();
  // A bookmark is bookmarkSize_ bytes filled by the descendant; an empty one means none, and
  // GotoBookmark ignores it.
  TBookmark bookmark(static_cast<size_t>(bookmarkSize_), '\0');
  GetBookmarkData(ActiveBuffer(), bookmark.data());
  return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.empty()) return;
  // Only a bookmark of this dataset's size can be handed to the descendant.
  if (static_cast<int>(bookmark.size()) != bookmarkSize_) DatabaseError(SRecordNotFound, this);
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(bookmark.data());
  // rmExact raises SRecordNotFound when the bookmarked record is gone.
  Resync({rmExact, rmCenter});
  DoAfterScroll();
}

// ---------------------------------------------------------------------------
// Editing

void TDataSet::CheckCanModify() {
  if (!GetCanModify()) DatabaseError(SDataSetReadOnly, this);
}

// The descendant's defaults come first, then the calculated area is cleared and bfInserted marks
// the record as unposted.
void TDataSet::InitRecord(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  SetBookmarkFlag(buffer, bfInserted);
}

// Each step can raise before any buffer is touched.
void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    // The new record is dropped (not cancelled); the cursor's record returns.
    Quietly([&] {
      UpdateCursorPos();
      SetState(dsBrowse);
      Resync({});
    });
    throw;
  }
  // Values set by OnNewRecord do not count as changes, so leaving the record untouched cancels it
  // (see CheckBrowseMode).
  modified_ = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  // The current record's bookmark is taken before the buffers move.
  const TBookmark oldCurrent = GetBookmark();
  // The spare rotates into the active slot, and the old record shifts after it.
  MoveBuffer(recordCount_, activeRecord_);
  TRecordBuffer buffer = ActiveBuffer();
  InitRecord(buffer);
  // The new buffer carries the old record's bookmark, so SetCurrentRecord, through bfInserted,
  // puts the cursor back on that record; in an empty dataset it is bfBOF instead.
  if (recordCount_ == 0)
    SetBookmarkFlag(buffer, bfBOF);
  else if (!oldCurrent.empty())
    SetBookmarkData(buffer, oldCurrent.data());
  if (recordCount_ < bufferCount_) ++recordCount_;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  // The new record is alone at slot 0, flagged bfEOF so the cursor goes to the end. With
  // bufferCount_ 1 the window is already full, and GetPriorRecords fetches nothing.
  ClearBuffers();
  TRecordBuffer buffer = buffers_[0];
  InitRecord(buffer);
  SetBookmarkFlag(buffer, bfEOF);
  recordCount_ = 1;
  bof_ = false;
  GetPriorRecords();
  InternalInsert();
  EndInsertAppend();
}

template <typename Op>
void TDataSet::CheckOperation(Op operation, const TDataSetErrorEvent& errorEvent) {
  // Only EDatabaseError is handled, and other exceptions pass on. daFail, also the result with no
  // handler, rethrows; daAbort calls Abort; any other action repositions the cursor and tries the
  // operation again.
  for (;;) {
    try {
      UpdateCursorPos();
      operation();
      return;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      if (errorEvent) errorEvent(*this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) Abort();
    }
  }
}

void TDataSet::Edit() {
  // Already editing: nothing to do. An empty dataset inserts instead.
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (recordCount_ == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  CheckOperation([this] { InternalEdit(); }, OnEditError);
  // Calculated fields are refreshed on the active buffer before the state becomes dsEdit.
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::UpdateRecord() {
  if (!IsEditMode(state_)) DatabaseError(SNotEditing, this);
  // Each active link runs UpdateData to push its pending value into the record.
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::Post() {
  UpdateRecord();
  switch (state_) {
    case dsEdit:
    case dsInsert:
      // After the links' values are in, BeforePost can still raise with the record kept in edit;
      // Resync then refetches the posted record.
      DataEvent(deCheckBrowseMode, 0);
      DoBeforePost();
      CheckOperation([this] { InternalPost(); }, OnPostError);
      SetState(dsBrowse);
      Resync({});
      DoAfterPost();
      break;
    case dsSetKey:
      // The key values stay where the descendant keeps them.
      SetState(dsBrowse);
      break;
    default: break;
  }
}

void TDataSet::Cancel() {
  switch (state_) {
    case dsEdit:
    case dsInsert: {
      DataEvent(deCheckBrowseMode, 0);
      DoBeforeCancel();
      // Scroll events fire only when cancelling an insert, because the shown record changes back.
      const bool scrollEvents = state_ == dsInsert;
      if (scrollEvents) DoBeforeScroll();
      // The descendant's cursor is put on the active record before InternalCancel.
      UpdateCursorPos();
      InternalCancel();
      SetState(dsBrowse);
      Resync({});
      DoAfterCancel();
      if (scrollEvents) DoAfterScroll();
      break;
    }
    case dsSetKey: SetState(dsBrowse); break;
    default: break;
  }
}

void TDataSet::Delete() {
  CheckActive();
  // A new record or key values are dropped by Cancel, not deleted.
  if (state_ == dsInsert || state_ == dsSetKey) {
    Cancel();
    return;
  }
  if (recordCount_ == 0) DatabaseError(SDataSetEmpty, this);
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  CheckOperation([this] { InternalDelete(); }, OnDeleteError);
  SetState(dsBrowse);
  Resync({});
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::Refresh() {
  // BeforeRefresh fires before pending edits are resolved.
  DoBeforeRefresh();
  CheckBrowseMode();
  UpdateCursorPos();
  try {
    InternalRefresh();
  } catch (...) {
    // The window is refetched even after a failed refresh.
    Quietly([&] { Resync({}); });
    throw;
  }
  Resync({});
  DoAfterRefresh();
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (state_) {
    case dsEdit:
    case dsInsert:
      // Links push their values first, which can set modified_; an untouched record is cancelled,
      // not posted.
      UpdateRecord();
      if (modified_)
        Post();
      else
        Cancel();
      break;
    case dsSetKey: Post(); break;
    default: break;
  }
}

void TDataSet::ClearFields() {
  if (!IsEditMode(state_)) DatabaseError(SNotEditing, this);
  DataEvent(deCheckBrowseMode, 0);
  // The active record returns to the descendant's defaults; calculated fields are refreshed except
  // for key values.
  InternalInitRecord(ActiveBuffer());
  if (state_ != dsSetKey) GetCalcFields(ActiveBuffer());
  DataEvent(deRecordChange, 0);
}

void TDataSet::AppendRecord(const std::vector<TVariant>& values) { InternalInsertRecord(values, true); }
void TDataSet::InsertRecord(const std::vector<TVariant>& values) { InternalInsertRecord(values, false); }

void TDataSet::InternalInsertRecord(const std::vector<TVariant>& values, bool append) {
  // values match fields by position, and an empty variant leaves that field's default. Controls
  // stay disabled, so links see one change at the end.
  BeginInsertAppend();
  if (!append) UpdateCursorPos();
  DisableControls();
  try {
    MoveBuffer(recordCount_, activeRecord_);
    try {
      TRecordBuffer buffer = ActiveBuffer();
      InitRecord(buffer);
      // The state is set directly, without SetState, so no deUpdateState is broadcast and
      // modified_ is not reset here.
      state_ = dsInsert;
      try {
        DoOnNewRecord();
        DoAfterInsert();
        for (size_t i = 0; i < values.size(); ++i)
          if (!values[i].IsEmpty()) fields_[static_cast<int>(i)]->SetAsVariant(values[i]);
        DoBeforePost();
        InternalAddRecord(buffer, append);
      } catch (...) {
        state_ = dsBrowse;
        modified_ = false;
        throw;
      }
      state_ = dsBrowse;
      modified_ = false;
    } catch (...) {
      // Undoes the earlier rotation, so the cursor's record is back in the active slot.
      MoveBuffer(activeRecord_, recordCount_);
      throw;
    }
    Resync({});
    DoAfterPost();
  } catch (...) {
    Quietly([&] { EnableControls(); });
    throw;
  }
  EnableControls();
}

// The base post only checks required fields.
void TDataSet::InternalPost() { CheckRequiredFields(); }

void TDataSet::CheckRequiredFields() {
  for (TField* field : fields_) {
    // Only a writable data field marked required and still null raises, and the first one found is
    // named.
    if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData && field->IsNull())
      DatabaseErrorFmt(SFieldRequired, {field->DisplayName()});
  }
}

void TDataSet::InternalHandleException() { ApplicationHandleCurrentException(); }

// ---------------------------------------------------------------------------
// States and notifications

void TDataSet::SetState(TDataSetState value) {
  if (state_ == value) return;
  state_ = value;
  // Every state change resets modified_.
  modified_ = false;
  DataEvent(deUpdateState, 0);
}

TDataSetState TDataSet::SetTempState(TDataSetState value) {
  const TDataSetState previous = state_;
  // A temporary state is not broadcast: disableCount_ holds events back, and modified_ is saved on
  // a stack so nested calls restore in reverse order. Each call must be paired with RestoreState.
  state_ = value;
  ++disableCount_;
  savedModified_.push_back(modified_);
  return previous;
}

void TDataSet::RestoreState(TDataSetState value) {
  state_ = value;
  if (disableCount_ > 0) --disableCount_;
  if (!savedModified_.empty()) {
    modified_ = savedModified_.back();
    savedModified_.pop_back();
  }
}

void TDataSet::DisableControls() {
  // Only the outermost call records the state and starts with deDataSetChange as the event to
  // send.
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  --disableCount_;
  if (disableCount_ != 0) return;
  // At the outermost EnableControls, a changed state is broadcast, then one deDataSetChange or
  // deLayoutChange unless the dataset was or is inactive.
  if (disableState_ != state_) DataEvent(deUpdateState, 0);
  if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_, 0);
}

void TDataSet::DataEvent(TDataEvent event, intptr_t info) {
  switch (event) {
    case deFieldChange: {
      auto* field = reinterpret_cast<TField*>(info);
      // Only data and internal calculated fields mark the record modified.
      if (field != nullptr && (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc))
        modified_ = true;
      UpdateCalcFields(field);
      break;
    }
    // A property change marks the field definitions as out of date.
    case dePropertyChange: fieldDefs_.SetUpdated(false); break;
    default: break;
  }
  if (!ControlsDisabled()) {
    // A handler may detach a data source: walk a copy.
    const std::vector<TDataSource*> sources = dataSources_;
    for (TDataSource* source : sources)
      if (std::find(dataSources_.begin(), dataSources_.end(), source) != dataSources_.end())
        source->DataEvent(event, info);
  } else if ((event == deUpdateState && state_ == dsInactive) || event == deLayoutChange) {
    // The stronger deLayoutChange is kept for EnableControls to send.
    enableEvent_ = deLayoutChange;
  }
}

void TDataSet::UpdateCalcFields(TField* field) {
  // Key values get no recalculation and no Change event, and a null field gives nothing.
  if (state_ == dsSetKey || field == nullptr) return;
  // Recalculated as every record is: in the calc-fields state, where the
  // handler reads the record being calculated and may write calculated fields
  // only (a data field written there is refused, not changed again).
  if (calcFieldsSize_ != 0 && AutoCalcFields && field->FieldKind() == fkData) GetCalcFields(ActiveBuffer());
  field->Change();
}

void TDataSet::AddDataSource(TDataSource* dataSource) {
  dataSources_.push_back(dataSource);
  // The source's dataset is set here, then its links follow the dataset's state.
  dataSource->dataSet_ = this;
  dataSource->UpdateState();
}

void TDataSet::RemoveDataSource(TDataSource* dataSource) {
  // Cleared before UpdateState, so the source's links see no dataset and go inactive.
  dataSource->dataSet_ = nullptr;
  dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), dataSource), dataSources_.end());
  dataSource->UpdateState();
}

bool TDataSet::IsLinkedTo(TDataSource* dataSource) {
  // Walk up the chain of masters of dataSource's dataset.
  int guard = 0;
  while (dataSource != nullptr && guard++ < 1000) {
    TDataSet* dataSet = dataSource->DataSet();
    if (dataSet == nullptr) break;
    if (dataSet == this) return true;
    if (dataSet->GetDataSource() == dataSource) break;
    dataSource = dataSet->GetDataSource();
  }
  return false;
}

// ---------------------------------------------------------------------------
// Calculated fields

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (calcFieldsSize_ <= 0) return;
  const TDataSetState saved = state_;
  // The state is dsCalcFields during the calculation and is restored on both paths, with no
  // broadcast.
  state_ = dsCalcFields;
  try {
    CalculateFields(buffer);
  } catch (...) {
    state_ = saved;
    throw;
  }
  state_ = saved;
}

void TDataSet::CalculateFields(TRecordBuffer buffer) {
  // calcBuffer_ names the buffer being calculated and keeps pointing at it afterwards.
  calcBuffer_ = buffer;
  // Outside dsInternalCalc, the calculated area is cleared and each lookup field is refilled
  // before OnCalcFields runs.
  if (state_ != dsInternalCalc) {
    ClearCalcFields(buffer);
    for (TField* field : fields_) {
      if (field->FieldKind() != fkLookup) continue;
      TDataSet* lookup = field->LookupDataSet();
      // A skipped lookup stays cleared. "A;B" as KeyFields passes a two-element array to Lookup,
      // and a single name passes a plain value.
      if (lookup == nullptr || !lookup->Active() || field->KeyFields.empty()) continue;
      const TVariant keys = FieldValues(field->KeyFields);
      field->SetAsVariant(lookup->Lookup(field->LookupKeyFields, keys, field->LookupResultField));
    }
  }
  DoOnCalcFields();
}

// ---------------------------------------------------------------------------
// Fields

void TDataSet::GetFieldList(TFieldList& list, std::string_view fieldNames) const {
  size_t pos = 0;
  while (pos < fieldNames.size()) list.Add(FieldByName(ExtractFieldName(fieldNames, pos)));
}

void TDataSet::GetFieldList(std::vector<TField*>& list, std::string_view fieldNames) const {
  size_t pos = 0;
  while (pos < fieldNames.size()) list.push_back(FieldByName(ExtractFieldName(fieldNames, pos)));
}

TVariant TDataSet::FieldValues(std::string_view fieldNames) const {
  // Without a semicolon the field's own value is returned; "A;" has one, so it gives a one-element
  // array.
  if (fieldNames.find(';') == std::string_view::npos) {
    size_t pos = 0;
    return FieldByName(ExtractFieldName(fieldNames, pos))->AsVariant();
  }
  std::vector<TField*> list;
  GetFieldList(list, fieldNames);
  TVariantArray values;
  values.reserve(list.size());
  for (TField* field : list) values.push_back(field->AsVariant());
  return VarArrayOf(std::move(values));
}

void TDataSet::SetFieldValues(std::string_view fieldNames, const TVariant& value) {
  if (fieldNames.find(';') == std::string_view::npos) {
    size_t pos = 0;
    FieldByName(ExtractFieldName(fieldNames, pos))->SetAsVariant(value);
    return;
  }
  std::vector<TField*> list;
  GetFieldList(list, fieldNames);
  // Each named field takes the element at its position in value.
  for (size_t i = 0; i < list.size(); ++i) list[i]->SetAsVariant(value[static_cast<int>(i)]);
}

bool TDataSet::GetFieldData(int fieldNo, void* buffer) {
  TField* field = FieldByNumber(fieldNo);
  return field != nullptr && GetFieldData(field, buffer);
}

TVariant TDataSet::GetStateFieldValue(TDataSetState state, TField* field) {
  // Fields of other kinds read Null.
  if (field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc) return TVariant::Null();
  const TDataSetState saved = state_;
  // The field is read while state_ is temporarily state, which is restored on both paths with no
  // broadcast.
  state_ = state;
  try {
    TVariant value = field->AsVariant();
    state_ = saved;
    return value;
  } catch (...) {
    state_ = saved;
    throw;
  }
}

// The framework's convention: the definitions come from the cursor, and a
// dataset whose cursor is closed is asked too (a table reads its file's field
// descriptions); one that can tell nothing without opening leaves them.
void TDataSet::InitFieldDefs() { InternalInitFieldDefs(); }

void TDataSet::CreateFields() {
  // Definitions of type ftUnknown get no field.
  for (const auto& def : fieldDefs_)
    if (def->DataType() != ftUnknown) fields_.Add(def->CreateField());
}

void TDataSet::DestroyFields() { fields_.FreeAll(); }

void TDataSet::BindFields(bool binding) {
  // Unbinding sets every fieldNo_ to 0 and leaves calcFieldsSize_ 0.
  calcFieldsSize_ = 0;
  for (TField* field : fields_) {
    if (!binding) {
      field->fieldNo_ = 0;
      continue;
    }
    if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
      field->fieldNo_ = -1;
      field->offset_ = calcFieldsSize_;
      // Calculated and lookup fields are laid out one after another, each taking DataSize()+1
      // bytes. Sizes 4 and 2 give offsets 0 and 5 and a calcFieldsSize_ of 8.
      calcFieldsSize_ += field->DataSize() + 1;
      continue;
    }
    const TFieldDef* def = fieldDefs_.Find(field->FieldName());
    if (def == nullptr) DatabaseErrorFmt(SFieldNotFound, {field->DisplayName()}, this);
    // A data field binds only to a definition of the same type; an ftAutoInc field also accepts an
    // ftInteger definition.
    const bool compatible = def->DataType() == field->DataType() ||
                            (field->DataType() == ftAutoInc && def->DataType() == ftInteger);
    if (!compatible)
      DatabaseErrorFmt(SFieldTypeMismatch,
                       {field->DisplayName(), FieldTypeName(field->DataType()), FieldTypeName(def->DataType())},
                       this);
    field->fieldNo_ = def->FieldNo();
    field->offset_ = 0;
  }
}

// ---------------------------------------------------------------------------
// Event hooks

namespace {
void Fire(const TDataSetNotifyEvent& event, TDataSet& dataSet) {
  // An empty handler is skipped.
  if (event) event(dataSet);
}
}  // namespace

void TDataSet::DoBeforeOpen() { Fire(BeforeOpen, *this); }
void TDataSet::DoAfterOpen() { Fire(AfterOpen, *this); }
void TDataSet::DoBeforeClose() { Fire(BeforeClose, *this); }
void TDataSet::DoAfterClose() { Fire(AfterClose, *this); }
void TDataSet::DoBeforeInsert() { Fire(BeforeInsert, *this); }
void TDataSet::DoAfterInsert() { Fire(AfterInsert, *this); }
void TDataSet::DoBeforeEdit() { Fire(BeforeEdit, *this); }
void TDataSet::DoAfterEdit() { Fire(AfterEdit, *this); }
void TDataSet::DoBeforePost() { Fire(BeforePost, *this); }
void TDataSet::DoAfterPost() { Fire(AfterPost, *this); }
void TDataSet::DoBeforeCancel() { Fire(BeforeCancel, *this); }
void TDataSet::DoAfterCancel() { Fire(AfterCancel, *this); }
void TDataSet::DoBeforeDelete() { Fire(BeforeDelete, *this); }
void TDataSet::DoAfterDelete() { Fire(AfterDelete, *this); }
void TDataSet::DoBeforeScroll() { Fire(BeforeScroll, *this); }
void TDataSet::DoAfterScroll() { Fire(AfterScroll, *this); }
void TDataSet::DoBeforeRefresh() { Fire(BeforeRefresh, *this); }
void TDataSet::DoAfterRefresh() { Fire(AfterRefresh, *this); }
void TDataSet::DoOnNewRecord() { Fire(OnNewRecord, *this); }
// Reached from CalculateFields, which GetCalcFields runs while state_ is dsCalcFields.
void TDataSet::DoOnCalcFields() { Fire(OnCalcFields, *this); }

}  // namespace kerba
