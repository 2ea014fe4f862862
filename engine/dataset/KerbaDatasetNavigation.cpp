// TKerbaDataset: record buffers, bookmarks, navigation over the view, record
// numbers, and the rebuild of the view.
#include <algorithm>
#include <cstring>

#include "dataset/KerbaDataset.h"
#include "dataset/KerbaDatasetConst.h"
#include "dataset/RecordBufferTrailer.h"
#include "framework/DbConsts.h"
#include "framework/DbErrors.h"
#include "storage/KerbaOrder.h"

namespace kerba {

// ---- Record buffers ----

TRecordBuffer TKerbaDataset::AllocRecordBuffer() {
  return AllocateBlock(static_cast<size_t>(std::max(bufferSize_, TRecordBufferTrailer::kSize)));
}

void TKerbaDataset::FreeRecordBuffer(TRecordBuffer& buffer) {
  if (buffer == nullptr) return;
  FreeBufferValues(buffer);
  ReleaseBlock(buffer);
  buffer = nullptr;
}

// A bookmark is the store entry and the generation of the store it was taken
// from: entries of a store that was reloaded or freed may be replaced by new
// ones at the same addresses, and such a bookmark must not name them.
void TKerbaDataset::GetBookmarkData(TRecordBuffer buffer, void* data) {
  const TKerbaRecord* record = TRecordBufferTrailer(buffer + bufferSize_ - TRecordBufferTrailer::kSize).Record();
  auto* bytes = static_cast<uint8_t*>(data);
  std::memcpy(bytes, &record, sizeof record);
  std::memcpy(bytes + sizeof record, &storeGeneration_, sizeof storeGeneration_);
}

void TKerbaDataset::SetBookmarkData(TRecordBuffer buffer, const void* data) {
  TKerbaRecord* record;
  std::memcpy(&record, data, sizeof record);
  uint64_t generation;
  std::memcpy(&generation, static_cast<const uint8_t*>(data) + sizeof record, sizeof generation);
  if (generation != storeGeneration_) record = nullptr;
  TRecordBufferTrailer(buffer + bufferSize_ - TRecordBufferTrailer::kSize).SetRecord(record);
}

uint64_t TKerbaDataset::NewStoreGeneration() {
  static uint64_t last = 0;
  return ++last;
}

TBookmarkFlag TKerbaDataset::GetBookmarkFlag(TRecordBuffer buffer) {
  return TRecordBufferTrailer(buffer + bufferSize_ - TRecordBufferTrailer::kSize).Flag();
}

void TKerbaDataset::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
  TRecordBufferTrailer(buffer + bufferSize_ - TRecordBufferTrailer::kSize).SetFlag(flag);
}

void TKerbaDataset::ClearCalcFields(TRecordBuffer buffer) {
  if (buffer != nullptr && CalcFieldsSize() > 0)
    std::memset(CalcArea(buffer), 0, static_cast<size_t>(CalcFieldsSize()));
}

// A buffer that is not filled from a record (a new one, or one standing for
// the beginning or the end) names no record, whatever its bookmark holds.
TKerbaRecord* TKerbaDataset::BufferRecord(TRecordBuffer buffer) const {
  if (buffer == nullptr || bufferSize_ < TRecordBufferTrailer::kSize) return nullptr;
  const TRecordBufferTrailer trailer(buffer + bufferSize_ - TRecordBufferTrailer::kSize);
  return trailer.Flag() == bfCurrent ? trailer.Record() : nullptr;
}

TKerbaRecord* TKerbaDataset::ActiveRecord() const { return BufferRecord(ActiveBuffer()); }

bool TKerbaDataset::IsStoreRecord(const TKerbaRecord* record) const {
  return record != nullptr && store_ != nullptr && store_->Contains(record);
}

// ---- Fetching ----

TGetResult TKerbaDataset::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  const int count = ViewCount();
  if (count == 0) return grEOF;
  TGetResult result = grOK;
  switch (mode) {
    case gmCurrent:
      if (currentIndex_ < 0 || currentIndex_ >= count) result = grError;
      break;
    case gmNext:
      if (currentIndex_ < count - 1)
        ++currentIndex_;
      else
        result = grEOF;
      break;
    case gmPrior:
      if (currentIndex_ > 0)
        --currentIndex_;
      else
        result = grBOF;
      break;
  }
  if (result == grOK) {
    const TKerbaRecord* record = view_[static_cast<size_t>(currentIndex_)];
    if (record->Data != nullptr) {
      CopyRecordData(store_->Fields(), record->Data, buffer);
    } else {
      // A record that a clone source has discarded since this view was built.
      FreeBufferValues(buffer);
      std::memset(buffer, 0, static_cast<size_t>(recordSize_));
    }
    TRecordBufferTrailer(buffer + bufferSize_ - TRecordBufferTrailer::kSize).Fill(record, bfCurrent, currentIndex_ + 1);
    GetCalcFields(buffer);
  } else if (result == grError && doCheck) {
    DatabaseError(SNoRecords, this);
  }
  return result;
}

void TKerbaDataset::InternalFirst() { currentIndex_ = -1; }

void TKerbaDataset::InternalLast() { currentIndex_ = ViewCount(); }

// ---- Bookmarks ----

int TKerbaDataset::ViewIndexOf(const TKerbaRecord* record, int hint) const {
  if (record == nullptr) return -1;
  const int count = ViewCount();
  for (int at : {hint, currentIndex_, currentIndex_ + 1, currentIndex_ - 1})
    if (at >= 0 && at < count && view_[static_cast<size_t>(at)] == record) return at;
  auto it = std::find(view_.begin(), view_.end(), record);
  return it == view_.end() ? -1 : static_cast<int>(it - view_.begin());
}

TKerbaRecord* TKerbaDataset::BookmarkRecord(const TBookmark& bookmark, bool& stale) const {
  stale = false;
  if (bookmark.size() != static_cast<size_t>(kBookmarkSize)) return nullptr;
  TKerbaRecord* record;
  std::memcpy(&record, bookmark.data(), sizeof record);
  uint64_t generation;
  std::memcpy(&generation, bookmark.data() + sizeof record, sizeof generation);
  if (generation != storeGeneration_) {
    stale = true;
    return nullptr;
  }
  return record;
}

TKerbaRecord* TKerbaDataset::BookmarkRecord(const TBookmark& bookmark) const {
  bool stale;
  return BookmarkRecord(bookmark, stale);
}

void TKerbaDataset::InternalGotoBookmark(const void* bookmark) {
  bool stale;
  const TKerbaRecord* record =
      BookmarkRecord(TBookmark(static_cast<const char*>(bookmark), static_cast<size_t>(kBookmarkSize)), stale);
  // A bookmark of an earlier store names nothing that exists now.
  if (stale) DatabaseError(dbconsts::SRecordNotFound, this);
  const int index = ViewIndexOf(record, currentIndex_);
  if (index >= 0) currentIndex_ = index;
}

void TKerbaDataset::InternalSetToRecord(TRecordBuffer buffer) {
  const TRecordBufferTrailer trailer(buffer + bufferSize_ - TRecordBufferTrailer::kSize);
  const int index = ViewIndexOf(trailer.Record(), trailer.RecNo() - 1);
  if (index >= 0) currentIndex_ = index;
}

bool TKerbaDataset::BookmarkValid(const TBookmark& bookmark) {
  return ViewIndexOf(BookmarkRecord(bookmark), currentIndex_) >= 0;
}

int TKerbaDataset::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
  const TKerbaRecord* first = BookmarkRecord(a);
  const TKerbaRecord* second = BookmarkRecord(b);
  if (first == nullptr) return second == nullptr ? 0 : -1;
  if (second == nullptr) return 1;
  if (first == second) return 0;
  // A fixed order of records that says nothing about the view order.
  return reinterpret_cast<intptr_t>(first) < reinterpret_cast<intptr_t>(second) ? -1 : 1;
}

// ---- Record numbers ----

TRecordBuffer TKerbaDataset::StateBufferForRecNo() const {
  return State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
}

int TKerbaDataset::GetRecordCount() { return ViewCount(); }

int TKerbaDataset::GetRecNo() {
  CheckActive();
  // An empty view has no record number, whether it opened empty, a filter or
  // a range emptied it, or an insert into it was cancelled.
  if (view_.empty()) return -1;
  TRecordBuffer buffer = StateBufferForRecNo();
  if (buffer == nullptr) return -1;
  return TRecordBufferTrailer(buffer + bufferSize_ - TRecordBufferTrailer::kSize).RecNo();
}

void TKerbaDataset::SetRecNo(int value) {
  CheckBrowseMode();
  if (value == GetRecNo()) return;
  if (value <= 0) value = 1;
  if (value > GetRecordCount()) {
    InternalLast();
    value = GetRecordCount();
  }
  DoBeforeScroll();
  currentIndex_ = value - 1;
  Resync(TResyncMode{rmCenter});
  DoAfterScroll();
}

TUpdateStatus TKerbaDataset::UpdateStatus() {
  CheckActive();
  const TKerbaRecord* record = BufferRecord(StateBufferForRecNo());
  if (!IsStoreRecord(record)) return usUnmodified;
  switch (record->State) {
    case rsModified: return usModified;
    case rsInserted: return usInserted;
    case rsDeleted: return usDeleted;
    default: return usUnmodified;
  }
}

// ---- The view ----

// Appends to records every live store record that passes the range and the filter.
void TKerbaDataset::CollectViewRecords(std::vector<TKerbaRecord*>& records) {
  const bool filtered = Filtered();
  const bool byText = filtered && !Filter().empty();
  // A detail whose master lacks a key field follows nothing: it shows nothing.
  if (masterLink_ != nullptr && masterLink_->Broken()) return;
  const size_t start = records.size();
  if (byText && SelectByColumns(records)) {
    // The range and the handler look at what the filter text let through, in
    // store order, as they would record by record.
    if (!rangeActive_ && !OnFilterRecord) return;
    size_t kept = start;
    for (size_t i = start; i < records.size(); ++i) {
      TKerbaRecord* record = records[i];
      if (rangeActive_ && !InRange(record)) continue;
      if (!RecordAccepted(record, false)) continue;
      records[kept++] = record;
    }
    records.resize(kept);
    return;
  }
  for (TKerbaRecord* record : store_->Records()) {
    if (!IsLiveState(record->State)) continue;
    if (rangeActive_ && !InRange(record)) continue;
    if (filtered && !RecordAccepted(record, byText)) continue;
    records.push_back(record);
  }
}

// Fills the view again, in index order when there is an index. The new view
// is built aside and takes the old one's place only when it is complete: a
// filter that raises part way leaves the view (and so the records the
// buffers show) as it was.
void TKerbaDataset::FillView() {
  std::vector<TKerbaRecord*> records;
  if (store_ != nullptr) {
    records.reserve(static_cast<size_t>(store_->RecordCount()));
    const TDataSetState saved = SetTempState(dsFilter);
    try {
      CollectViewRecords(records);
    } catch (...) {
      recordUnderTest_ = nullptr;
      RestoreState(saved);
      throw;
    }
    RestoreState(saved);
  }

  TKeyBuffer* index = keyBuffers_[kbIndex].get();
  const bool sorted = index != nullptr && !index->StoreKeys.empty();
  // The sort's prefixes of the first index field serve the key searches of
  // the view it leaves, when the view orders as they do.
  std::vector<uint64_t> prefixes;
  const bool ascending = (sortOptions_ & (vsoCaseInsensitive | vsoDescendSort)) == 0;
  if (sorted)
    OrderByKeys(records, index->StoreKeys, (sortOptions_ & vsoCaseInsensitive) != 0,
               (sortOptions_ & vsoDescendSort) != 0, ascending ? &prefixes : nullptr);
  view_.swap(records);
  ++viewVersion_;
  if (!prefixes.empty() && store_ != nullptr)
    keyCache_.Adopt(std::move(prefixes), *index->StoreKeys.front(), store_->Generation(), viewVersion_);
  // The store's order is no index order.
  viewSorted_ = sorted;
  sortedByLength_.clear();
  if (sorted)
    for (const TKerbaField* field : index->StoreKeys) sortedByLength_.push_back(OrdersByLength(*field));
}

void TKerbaDataset::RebuildView(bool resetPosition) {
  const TKerbaRecord* remembered = nullptr;
  bool controlsDisabled = false;
  try {
    if (Filtered() && !Filter().empty()) PrepareFilter();
    if (viewReady_) {
      CheckBrowseMode();
      // The record shown now, by identity; the buffer's record number is only a hint.
      if (!view_.empty() && ActiveBuffer() != nullptr) {
        const int index = ViewIndexOf(ActiveRecord(), GetRecNo() - 1);
        if (index >= 0) remembered = view_[static_cast<size_t>(index)];
      }
      DisableControls();
      controlsDisabled = true;
      DoBeforeScroll();
    }
    FillView();
  } catch (...) {
    // The view and the current record are still the ones the buffers show;
    // the order they were sorted by may not be the one now asked for (the
    // caller may have changed the index or the options already).
    viewSorted_ = false;
    if (controlsDisabled) {
      CursorPosChanged();
      EnableControls();
    }
    throw;
  }
  currentIndex_ = -1;

  if (viewReady_) {
    CursorPosChanged();
    if (!view_.empty() && remembered != nullptr && !resetPosition) currentIndex_ = ViewIndexOf(remembered, -1);
    Resync(TResyncMode{});
    DoAfterScroll();
    EnableControls();
  }
}

}  // namespace kerba
