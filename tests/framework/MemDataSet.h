// A tiny in-memory dataset for the framework's tests: records in a vector, one
// slot per field (a has-a-value byte, then the native value), BLOB values beside
// the image, a bookmark that is the record's id. It implements the
// record-buffer protocol the way a real descendant does, so that the tests
// observe the framework's behaviour, not a mock's.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/DB.h"

namespace kerba::test {

struct TMemFieldSpec {
  std::string name;
  TFieldType type;
  int size = 0;
  bool required = false;
};

class TMemDataSet : public TDataSet {
 public:
  explicit TMemDataSet(std::vector<TMemFieldSpec> schema);
  ~TMemDataSet() override;

  // Services the tests drive directly.
  using TDataSet::ActiveBuffer;
  using TDataSet::BindFields;
  using TDataSet::CalcBuffer;
  using TDataSet::GetCalcFields;
  using TDataSet::RestoreState;
  using TDataSet::SetFound;
  using TDataSet::SetState;
  using TDataSet::SetTempState;
  using TDataSet::TempBuffer;
  using TDataSet::GetFieldData;

  bool ReadOnly = false;
  // Makes the next InternalPost / InternalDelete fail with a database error.
  int FailPosts = 0;
  int FailDeletes = 0;
  // Makes InternalClose refuse (as a store that still has clones does).
  bool RefuseClose = false;
  // Counts buffers alive, to prove that every one is given back.
  int LiveBuffers = 0;

  // Fills the records directly (values in field order; Empty = no value).
  void AddRow(const std::vector<TVariant>& values);
  int StoredCount() const { return static_cast<int>(records_.size()); }
  // A stored field value (no dataset state involved).
  TVariant Stored(int row, const std::string& field);

  int GetRecNo() override;
  void SetRecNo(int value) override;
  int GetRecordCount() override;
  bool BookmarkValid(const TBookmark& bookmark) override;
  int CompareBookmarks(const TBookmark& a, const TBookmark& b) override;
  bool GetFieldData(TField* field, void* buffer) override;
  void SetFieldData(TField* field, const void* buffer) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  bool FindRecord(bool restart, bool goForward) override;
  bool Locate(const std::string& keyFields, const TVariant& keyValues, TLocateOptions options) override;
  TVariant Lookup(const std::string& keyFields, const TVariant& keyValues, const std::string& resultFields) override;

 protected:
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
  bool IsCursorOpen() override { return open_; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override { cursor_ = -1; }
  void InternalLast() override { cursor_ = static_cast<int>(records_.size()); }
  void InternalGotoBookmark(const void* bookmark) override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InternalAddRecord(TRecordBuffer buffer, bool append) override;
  void InternalPost() override;
  void InternalDelete() override;
  bool GetCanModify() override { return !ReadOnly; }
  void ClearCalcFields(TRecordBuffer buffer) override;

 private:
  struct Record {
    int64_t id;
    std::vector<uint8_t> image;
    std::vector<std::string> blobs;
  };
  struct Trailer {
    int64_t id;
    uint8_t flag;
    int32_t recNo;
  };
  friend class TMemBlobStream;

  int SlotOffset(int fieldNo) const { return offsets_[static_cast<size_t>(fieldNo - 1)]; }
  int SlotSize(int fieldNo) const;
  Trailer ReadTrailer(TRecordBuffer buffer) const;
  void WriteTrailer(TRecordBuffer buffer, const Trailer& t) const;
  int IndexOfId(int64_t id) const;
  bool Accepts(int index);
  void Fill(TRecordBuffer buffer, int index);
  // The record image that field access uses in the current state.
  uint8_t* StateImage(std::vector<std::string>** blobs);

  std::vector<TMemFieldSpec> schema_;
  std::vector<Record> records_;
  std::map<TRecordBuffer, std::vector<std::string>> bufferBlobs_;
  std::vector<int> offsets_;
  int recordSize_ = 0;
  int cursor_ = -1;
  int filterIndex_ = -1;
  int64_t nextId_ = 1;
  bool open_ = false;
  std::vector<uint8_t> oldImage_;
};

}  // namespace kerba::test
