/*
 * Implements an in-memory dataset for tests. Each row is a Record with a fixed-size byte image
 * plus one string per column for BLOB contents, and the record-buffer protocol copies rows into
 * buffers and posts buffers back. In the image, each column's slot is one null-flag byte followed
 * by its native bytes. Buffers add calculated-field space and a 13-byte trailer holding the row
 * id, bookmark flag and record number. Field access goes through StateImage, which picks the row
 * or buffer that matches the dataset state. BLOBs go through TMemBlobStream. Filtering and
 * searching switch to dsFilter with filterIndex_ naming the row under test.
 */
#include "MemDataSet.h"

#include <algorithm>
#include <cstring>

#include "framework/DbConsts.h"
#include "platform/Cp1251.h"

namespace kerba::test {

namespace {

// Bytes of native data per kind, without the flag byte. For example, ftString of size 5 gives 6,
// leaving room for the terminator.
int NativeSize(TFieldType type, int size) {
  switch (type) {
    case ftString: return size + 1;
    case ftSmallint:
    case ftBoolean: return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime: return 4;
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftDateTime: return 8;
    default: return 0;  // BLOB kinds live beside the image
  }
}

}  // namespace

// A BLOB value as a stream; what is written goes back to the active record
// buffer when the stream is destroyed.
class TMemBlobStream : public TMemoryStream {
 public:
  // Checks run before any data is read, and only write modes need an editable field and the edit
  // or insert state. bmWrite starts empty and already counts as modified, so destroying it
  // unwritten still stores an empty value.
  TMemBlobStream(TMemDataSet* dataSet, TField* field, TBlobStreamMode mode)
      : dataSet_(dataSet), field_(field) {
    dataSet->CheckActive();
    if (mode != bmRead) {
      if (field->ReadOnly()) DatabaseErrorFmt(dbconsts::SFieldReadOnly, {field->DisplayName()}, dataSet);
      if (dataSet->State() != dsEdit && dataSet->State() != dsInsert)
        DatabaseError(dbconsts::SNotEditing, dataSet);
    }
    if (mode == bmWrite) {
      modified_ = true;
      return;
    }
    std::vector<std::string>* blobs = nullptr;
    if (dataSet->StateImage(&blobs) != nullptr && blobs != nullptr) {
      // Data fields are numbered from 1, so FieldNo-1 indexes the per-column BLOB strings.
      const std::string& value = (*blobs)[static_cast<size_t>(field->FieldNo() - 1)];
      WriteBuffer(value.data(), static_cast<int64_t>(value.size()));
      // Rewinds after preloading so readers start at the first byte.
      SetPosition(0);
    }
  }

  // Writes back into the active buffer's BLOB strings, not into the stored row; Post copies them
  // later. Any exception is passed to InternalHandleException so the destructor never throws.
  ~TMemBlobStream() override {
    if (!modified_) return;
    try {
      auto& blobs = dataSet_->bufferBlobs_[dataSet_->ActiveBuffer()];
      blobs[static_cast<size_t>(field_->FieldNo() - 1)].assign(reinterpret_cast<const char*>(Memory()),
                                                                static_cast<size_t>(Size()));
      dataSet_->DataEvent(deFieldChange, field_);
    } catch (...) {
      dataSet_->InternalHandleException();
    }
  }

  // Any write marks the stream modified, so read-write streams also store their bytes back.
  int64_t Write(const void* buffer, int64_t count) override {
    modified_ = true;
    return TMemoryStream::Write(buffer, count);
  }

 private:
  TMemDataSet* dataSet_;
  TField* field_;
  bool modified_ = false;
};

// Offsets add up one flag byte plus the native size per column. For S(5) then SI, S sits at 0 and
// takes 7 bytes, and SI sits at 7 and takes 3.
TMemDataSet::TMemDataSet(std::vector<TMemFieldSpec> schema) : schema_(std::move(schema)) {
  for (const TMemFieldSpec& column : schema_) {
    offsets_.push_back(recordSize_);
    recordSize_ += 1 + NativeSize(column.type, column.size);
  }
}

TMemDataSet::~TMemDataSet() {
  Destroying();
  Close();
}

int TMemDataSet::SlotSize(int fieldNo) const {
  const TMemFieldSpec& column = schema_[static_cast<size_t>(fieldNo - 1)];
  return NativeSize(column.type, column.size);
}

TMemDataSet::Trailer TMemDataSet::ReadTrailer(TRecordBuffer buffer) const {
  Trailer t{};
  // Trailer layout after the image and calculated area: id at byte 0 (8 bytes), flag at 8, recNo
  // at 9 (4 bytes). That is the 13 bytes AllocRecordBuffer adds.
  const uint8_t* p = buffer + recordSize_ + CalcFieldsSize();
  std::memcpy(&t.id, p, 8);
  t.flag = p[8];
  std::memcpy(&t.recNo, p + 9, 4);
  return t;
}

void TMemDataSet::WriteTrailer(TRecordBuffer buffer, const Trailer& t) const {
  uint8_t* p = buffer + recordSize_ + CalcFieldsSize();
  std::memcpy(p, &t.id, 8);
  p[8] = t.flag;
  std::memcpy(p + 9, &t.recNo, 4);
}

// Linear search. Returns -1 once the row with that id has been deleted.
int TMemDataSet::IndexOfId(int64_t id) const {
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i].id == id) return static_cast<int>(i);
  return -1;
}

// Ids come from nextId_ and are never reused. Values past the schema are ignored, and clear or
// missing values keep flag 0, so they stay null.
void TMemDataSet::AddRow(const std::vector<TVariant>& values) {
  Record r{nextId_++, std::vector<uint8_t>(static_cast<size_t>(recordSize_), 0),
           std::vector<std::string>(schema_.size())};
  for (size_t i = 0; i < values.size() && i < schema_.size(); ++i) {
    const TVariant& v = values[i];
    if (v.IsClear()) continue;
    uint8_t* slot = r.image.data() + offsets_[i];
    uint8_t* data = slot + 1;
    slot[0] = 1;
    switch (schema_[i].type) {
      case ftString: {
        const std::string s = v.AsString();
        // The image is zero-filled, so text cut to the column size still ends in a zero byte.
        std::memcpy(data, s.data(), std::min<size_t>(s.size(), static_cast<size_t>(schema_[i].size)));
        break;
      }
      case ftSmallint: {
        const int16_t x = v.AsSmallint();
        std::memcpy(data, &x, 2);
        break;
      }
      case ftBoolean: {
        const int16_t x = v.AsBoolean() ? -1 : 0;
        std::memcpy(data, &x, 2);
        break;
      }
      case ftInteger:
      case ftAutoInc: {
        const int32_t x = v.AsInteger();
        std::memcpy(data, &x, 4);
        break;
      }
      case ftLargeint: {
        const int64_t x = v.AsInt64();
        std::memcpy(data, &x, 8);
        break;
      }
      case ftFloat:
      case ftCurrency: {
        const double x = v.AsDouble();
        std::memcpy(data, &x, 8);
        break;
      }
      case ftDate: {
        // Dates, times and date-times use the same timestamp encodings the field classes write.
        const int32_t x = DateTimeToTimeStamp(v.AsDate()).Date;
        std::memcpy(data, &x, 4);
        break;
      }
      case ftTime: {
        const int32_t x = DateTimeToTimeStamp(v.AsDate()).Time;
        std::memcpy(data, &x, 4);
        break;
      }
      case ftDateTime: {
        const double x = TimeStampToMSecs(DateTimeToTimeStamp(v.AsDate()));
        std::memcpy(data, &x, 8);
        break;
      }
      // BLOB kinds keep their text beside the image.
      default: r.blobs[i] = v.AsString(); break;
    }
  }
  records_.push_back(std::move(r));
}

// Reads the stored row directly, bypassing record buffers. The name must match exactly, an unknown
// name gives an empty TVariant, and at() throws for a bad row.
TVariant TMemDataSet::Stored(int row, const std::string& field) {
  for (size_t i = 0; i < schema_.size(); ++i) {
    if (schema_[i].name != field) continue;
    const Record& r = records_.at(static_cast<size_t>(row));
    if (IsBlobType(schema_[i].type)) return TVariant(r.blobs[i]);
    const uint8_t* slot = r.image.data() + offsets_[i];
    if (slot[0] == 0) return TVariant::Null();
    if (schema_[i].type == ftString) return TVariant(std::string(reinterpret_cast<const char*>(slot + 1)));
    int32_t x;
    std::memcpy(&x, slot + 1, 4);
    return TVariant(static_cast<int>(x));
  }
  return TVariant();
}

// ---- The record-buffer protocol ----

TRecordBuffer TMemDataSet::AllocRecordBuffer() {
  // Zero-initialised, so every flag starts null. Each buffer gets its own BLOB strings, keyed by
  // the buffer pointer.
  const size_t size = static_cast<size_t>(recordSize_ + CalcFieldsSize() + 13);
  TRecordBuffer buffer = new uint8_t[size]();
  bufferBlobs_[buffer].resize(schema_.size());
  // LiveBuffers counts allocations minus frees.
  ++LiveBuffers;
  return buffer;
}

void TMemDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  // The map entry is erased before delete, so a later buffer allocated at the same address cannot
  // inherit stale BLOB strings.
  bufferBlobs_.erase(buffer);
  delete[] buffer;
  buffer = nullptr;
  --LiveBuffers;
}

// The bookmark is the 8-byte row id, which stays valid while other rows are inserted or deleted.
void TMemDataSet::GetBookmarkData(TRecordBuffer buffer, void* data) {
  const int64_t id = ReadTrailer(buffer).id;
  std::memcpy(data, &id, 8);
}

void TMemDataSet::SetBookmarkData(TRecordBuffer buffer, const void* data) {
  Trailer t = ReadTrailer(buffer);
  std::memcpy(&t.id, data, 8);
  WriteTrailer(buffer, t);
}

TBookmarkFlag TMemDataSet::GetBookmarkFlag(TRecordBuffer buffer) {
  return static_cast<TBookmarkFlag>(ReadTrailer(buffer).flag);
}

void TMemDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
  Trailer t = ReadTrailer(buffer);
  t.flag = flag;
  WriteTrailer(buffer, t);
}

bool TMemDataSet::Accepts(int index) {
  // With filtering off or no handler, every row is accepted. Otherwise the handler runs in
  // dsFilter, so its field reads come from row index, and the state is restored even when it
  // throws.
  if (!Filtered() || !OnFilterRecord) return true;
  const TDataSetState saved = SetTempState(dsFilter);
  filterIndex_ = index;
  bool accept = true;
  try {
    OnFilterRecord(*this, accept);
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return accept;
}

void TMemDataSet::Fill(TRecordBuffer buffer, int index) {
  const Record& r = records_[static_cast<size_t>(index)];
  std::memcpy(buffer, r.image.data(), static_cast<size_t>(recordSize_));
  bufferBlobs_[buffer] = r.blobs;
  int recNo = 0;
  // recNo counts accepted rows up to and including index. Rows 0 to 3 with row 1 filtered out give
  // recNo 3 for index 3.
  for (int i = 0; i <= index; ++i)
    if (Accepts(i)) ++recNo;
  WriteTrailer(buffer, Trailer{r.id, bfCurrent, recNo});
  // Calculated fields are computed only after the image and trailer are in place.
  GetCalcFields(buffer);
}

TGetResult TMemDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  const int count = static_cast<int>(records_.size());
  // An empty dataset reports EOF for every mode.
  if (count == 0) return grEOF;
  int i = cursor_;
  switch (mode) {
    case gmCurrent:
      if (i < 0 || i >= count || !Accepts(i)) {
        if (doCheck) DatabaseError("No current record", this);
        return grError;
      }
      break;
    case gmNext:
      // Filtered rows are skipped. From cursor_ -1, the first Next reaches row 0.
      do ++i;
      while (i < count && !Accepts(i));
      if (i >= count) return grEOF;
      break;
    case gmPrior:
      // A cursor beyond the end is pulled back so Prior lands on the last row.
      if (i > count) i = count;
      do --i;
      while (i >= 0 && !Accepts(i));
      if (i < 0) return grBOF;
      break;
  }
  // The cursor moves only when a record is actually returned.
  cursor_ = i;
  Fill(buffer, i);
  return grOK;
}

void TMemDataSet::InternalOpen() {
  open_ = true;
  // Clearing Updated forces Update to rebuild the definitions from the schema on every open.
  FieldDefs().SetUpdated(false);
  FieldDefs().Update();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  // 8 bytes: the size of a row id.
  SetBookmarkSize(8);
  cursor_ = -1;
}

void TMemDataSet::InternalClose() {
  // RefuseClose lets tests make Close fail before anything is torn down.
  if (RefuseClose) DatabaseError("Cannot close now", this);
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  open_ = false;
  cursor_ = -1;
}

void TMemDataSet::InternalInitFieldDefs() {
  // One update around the rebuild, so it is announced once.
  FieldDefs().BeginUpdate();
  FieldDefs().Clear();
  for (const TMemFieldSpec& column : schema_) FieldDefs().Add(column.name, column.type, column.size, column.required);
  FieldDefs().EndUpdate();
}

void TMemDataSet::InternalGotoBookmark(const void* bookmark) {
  int64_t id;
  std::memcpy(&id, bookmark, 8);
  const int i = IndexOfId(id);
  // An unknown id leaves the cursor where it was.
  if (i >= 0) cursor_ = i;
}

void TMemDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  const int64_t id = ReadTrailer(buffer).id;
  InternalGotoBookmark(&id);
}

void TMemDataSet::InternalInitRecord(TRecordBuffer buffer) {
  // A zeroed image makes every field null. The trailer's id 0 and recNo -1 mark a row not yet
  // stored.
  std::memset(buffer, 0, static_cast<size_t>(recordSize_));
  bufferBlobs_[buffer].assign(schema_.size(), std::string());
  WriteTrailer(buffer, Trailer{0, bfInserted, -1});
}

void TMemDataSet::InternalAddRecord(TRecordBuffer buffer, bool append) {
  // Appends go after the last row. Inserts go at the cursor, clamped to 0..size, so an empty
  // dataset with cursor -1 inserts at 0.
  if (append) cursor_ = static_cast<int>(records_.size());
  Record r{nextId_++, std::vector<uint8_t>(buffer, buffer + recordSize_), bufferBlobs_[buffer]};
  const int at = std::clamp(cursor_, 0, static_cast<int>(records_.size()));
  records_.insert(records_.begin() + at, std::move(r));
  cursor_ = at;
}

void TMemDataSet::InternalPost() {
  TDataSet::InternalPost();
  // Each FailPosts count fails one post before any row changes.
  if (FailPosts > 0) {
    --FailPosts;
    DatabaseError("Post failed", this);
  }
  TRecordBuffer buffer = ActiveBuffer();
  if (State() == dsEdit) {
    const int i = IndexOfId(ReadTrailer(buffer).id);
    // Edits find their row by id, so a row deleted in the meantime is reported as not found.
    if (i < 0) DatabaseError(dbconsts::SRecordNotFound, this);
    Record& r = records_[static_cast<size_t>(i)];
    std::memcpy(r.image.data(), buffer, static_cast<size_t>(recordSize_));
    r.blobs = bufferBlobs_[buffer];
    return;
  }
  // A bfEOF flag means the new row is appended. recNo becomes cursor_+1, the position without
  // regard to filtering.
  InternalAddRecord(buffer, GetBookmarkFlag(buffer) == bfEOF);
  WriteTrailer(buffer, Trailer{records_[static_cast<size_t>(cursor_)].id, bfCurrent, cursor_ + 1});
}

void TMemDataSet::InternalDelete() {
  // Each FailDeletes count fails one delete before any row is removed.
  if (FailDeletes > 0) {
    --FailDeletes;
    DatabaseError("Delete failed", this);
  }
  if (cursor_ >= 0 && cursor_ < static_cast<int>(records_.size())) records_.erase(records_.begin() + cursor_);
}

void TMemDataSet::ClearCalcFields(TRecordBuffer buffer) {
  // Zeroing the calculated area also zeroes its flags, so all calculated values become null.
  std::memset(buffer + recordSize_, 0, static_cast<size_t>(CalcFieldsSize()));
}

// ---- Counting, numbering, bookmarks ----

int TMemDataSet::GetRecordCount() {
  CheckActive();
  int n = 0;
  for (int i = 0; i < static_cast<int>(records_.size()); ++i)
    if (Accepts(i)) ++n;
  return n;
}

int TMemDataSet::GetRecNo() {
  CheckActive();
  TRecordBuffer buffer = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
  return ReadTrailer(buffer).recNo;
}

void TMemDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  // Values are clamped to 1..count. With 3 rows, 5 goes to row 3 and 0 goes to row 1. The loop
  // then finds that accepted row.
  if (value == GetRecNo()) return;
  const int count = GetRecordCount();
  value = std::clamp(value, 1, std::max(count, 1));
  DoBeforeScroll();
  for (int i = 0, seen = 0; i < static_cast<int>(records_.size()); ++i) {
    if (Accepts(i) && ++seen == value) {
      cursor_ = i;
      break;
    }
  }
  Resync({rmCenter});
  DoAfterScroll();
}

bool TMemDataSet::BookmarkValid(const TBookmark& bookmark) {
  // Valid only with 8 bytes and an id that still exists.
  if (bookmark.size() != 8) return false;
  int64_t id;
  std::memcpy(&id, bookmark.data(), 8);
  return IndexOfId(id) >= 0;
}

int TMemDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
  const bool va = a.size() == 8, vb = b.size() == 8;
  // Malformed bookmarks order before valid ones, and two malformed ones are equal. Valid ones
  // compare by current row position, not by id.
  if (!va || !vb) return va == vb ? 0 : (va ? 1 : -1);
  int64_t x, y;
  std::memcpy(&x, a.data(), 8);
  std::memcpy(&y, b.data(), 8);
  const int ix = IndexOfId(x), iy = IndexOfId(y);
  return ix < iy ? -1 : (ix > iy ? 1 : 0);
}

// ---- Field data ----

uint8_t* TMemDataSet::StateImage(std::vector<std::string>** blobs) {
  TRecordBuffer buffer = nullptr;
  // Browsing an empty dataset returns nullptr, so every field reads as null. In dsFilter the row
  // under test is read directly. dsOldValue reads the stored row and falls back to the buffer for
  // a row not yet stored.
  switch (State()) {
    case dsBrowse:
      if (IsEmpty()) return nullptr;
      buffer = ActiveBuffer();
      break;
    case dsEdit:
    case dsInsert:
    case dsNewValue: buffer = ActiveBuffer(); break;
    case dsCalcFields: buffer = CalcBuffer(); break;
    case dsFilter: {
      Record& r = records_[static_cast<size_t>(filterIndex_)];
      *blobs = &r.blobs;
      return r.image.data();
    }
    case dsOldValue: {
      const int i = IndexOfId(ReadTrailer(ActiveBuffer()).id);
      if (i >= 0) {
        Record& r = records_[static_cast<size_t>(i)];
        *blobs = &r.blobs;
        return r.image.data();
      }
      buffer = ActiveBuffer();
      break;
    }
    default: return nullptr;
  }
  *blobs = &bufferBlobs_[buffer];
  return buffer;
}

bool TMemDataSet::GetFieldData(TField* field, void* buffer) {
  std::vector<std::string>* blobs = nullptr;
  uint8_t* image = StateImage(&blobs);
  if (image == nullptr) return false;
  const size_t size = static_cast<size_t>(field->DataSize());
  // Calculated fields have FieldNo <= 0 and sit after the image at their Offset, also with a flag
  // byte. A nullptr buffer only asks whether a value exists.
  if (field->FieldNo() <= 0) {
    // Calculated values live only in record buffers.
    if (State() == dsFilter || State() == dsOldValue) return false;
    const uint8_t* slot = image + recordSize_ + field->Offset();
    if (slot[0] == 0) return false;
    if (buffer != nullptr) std::memcpy(buffer, slot + 1, size);
    return true;
  }
  // A BLOB counts as present only when its text is not empty.
  if (IsBlobType(field->DataType())) return !(*blobs)[static_cast<size_t>(field->FieldNo() - 1)].empty();
  const uint8_t* slot = image + SlotOffset(field->FieldNo());
  if (slot[0] == 0) return false;
  if (buffer != nullptr) std::memcpy(buffer, slot + 1, size);
  return true;
}

void TMemDataSet::SetFieldData(TField* field, const void* buffer) {
  const TDataSetState s = State();
  // Only these states may write. Calculated fields may be set while calculating, but data fields
  // may not.
  if (s != dsEdit && s != dsInsert && s != dsSetKey && s != dsCalcFields && s != dsFilter && s != dsNewValue)
    DatabaseError(dbconsts::SNotEditing, this);
  std::vector<std::string>* blobs = nullptr;
  uint8_t* image = StateImage(&blobs);
  const size_t size = static_cast<size_t>(field->DataSize());
  if (field->FieldNo() <= 0) {
    uint8_t* slot = image + recordSize_ + field->Offset();
    slot[0] = buffer != nullptr ? 1 : 0;
    std::memset(slot + 1, 0, size);
    if (buffer != nullptr) std::memcpy(slot + 1, buffer, size);
  } else {
    if (s == dsCalcFields) DatabaseError("Cannot modify a data field while calculating", this);
    if (field->ReadOnly() && s != dsSetKey && s != dsFilter)
      DatabaseErrorFmt(dbconsts::SFieldReadOnly, {field->DisplayName()}, this);
    // Validation runs before the slot changes, so a refusal leaves the old value.
    field->Validate(buffer);
    uint8_t* slot = image + SlotOffset(field->FieldNo());
    slot[0] = buffer != nullptr ? 1 : 0;
    // The whole slot is zeroed first so a shorter string leaves no old tail.
    std::memset(slot + 1, 0, static_cast<size_t>(SlotSize(field->FieldNo())));
    if (buffer != nullptr) std::memcpy(slot + 1, buffer, size);
  }
  // Change events fire only in states tied to user edits.
  if (s != dsSetKey && s != dsCalcFields && s != dsFilter) DataEvent(deFieldChange, field);
}

std::unique_ptr<TStream> TMemDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  // The caller owns the stream. Its contents reach the buffer only when it is destroyed, so it
  // must be destroyed before Post.
  return std::make_unique<TMemBlobStream>(this, field, mode);
}

// ---- Searching ----

bool TMemDataSet::FindRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  SetFound(false);
  UpdateCursorPos();
  CursorPosChanged();
  const int count = static_cast<int>(records_.size());
  // Restart begins at the first or last row depending on direction. Otherwise the search starts
  // one step from the cursor.
  int i = restart ? (goForward ? 0 : count - 1) : (goForward ? cursor_ + 1 : cursor_ - 1);
  for (; i >= 0 && i < count; i += goForward ? 1 : -1) {
    bool accept = true;
    // OnFilterRecord is the search test here, whether or not Filtered is set.
    if (OnFilterRecord) {
      const TDataSetState saved = SetTempState(dsFilter);
      filterIndex_ = i;
      OnFilterRecord(*this, accept);
      RestoreState(saved);
    }
    if (accept) {
      cursor_ = i;
      Resync({rmExact, rmCenter});
      SetFound(true);
      break;
    }
  }
  if (Found()) DoAfterScroll();
  return Found();
}

bool TMemDataSet::Locate(const std::string& keyFields, const TVariant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  DoBeforeScroll();
  // Rows hidden by the filter are skipped. A case-insensitive match compares upper-cased text
  // forms of the values.
  for (int i = 0; i < static_cast<int>(records_.size()); ++i) {
    if (!Accepts(i)) continue;
    const TDataSetState saved = SetTempState(dsFilter);
    filterIndex_ = i;
    bool match;
    try {
      const TVariant values = FieldValues(keyFields);
      if (options.Contains(loCaseInsensitive))
        match = UpperCase(VarToStr(values)) == UpperCase(VarToStr(keyValues));
      else
        match = values == keyValues;
    } catch (...) {
      RestoreState(saved);
      throw;
    }
    RestoreState(saved);
    if (match) {
      cursor_ = i;
      Resync({rmExact, rmCenter});
      // AfterScroll fires only on a match, although BeforeScroll has already fired.
      DoAfterScroll();
      return true;
    }
  }
  return false;
}

TVariant TMemDataSet::Lookup(const std::string& keyFields, const TVariant& keyValues,
                             const std::string& resultFields) {
  CheckActive();
  // Lookup never moves the cursor, ignores filtering and returns Null when no row matches.
  for (int i = 0; i < static_cast<int>(records_.size()); ++i) {
    const TDataSetState saved = SetTempState(dsFilter);
    filterIndex_ = i;
    try {
      if (FieldValues(keyFields) == keyValues) {
        TVariant result = FieldValues(resultFields);
        RestoreState(saved);
        return result;
      }
    } catch (...) {
      RestoreState(saved);
      throw;
    }
    RestoreState(saved);
  }
  return TVariant::Null();
}

}  // namespace kerba::test
