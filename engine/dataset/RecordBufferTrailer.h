// The trailer at the end of every record buffer of a TKerbaDataset.
//
// A record buffer is the record image (RecordSize bytes, the store's layout),
// the calculated-fields area, and this trailer: the bookmark (the store entry
// the buffer was filled from, nil in a new unposted buffer), the bookmark flag,
// three reserved bytes and the 1-based view position at the time of filling
// (-1 in a new buffer). The bookmark is pointer-sized, so the trailer is 16
// bytes on a 64-bit build. All access goes through memcpy: the trailer starts
// at an arbitrary offset.
#pragma once

#include <cstdint>
#include <cstring>

#include "framework/DbTypes.h"
#include "storage/KerbaRecord.h"

namespace kerba {

struct TRecordBufferTrailer {
  static constexpr int kBookmarkSize = sizeof(TKerbaRecord*);
  static constexpr int kFlagOffset = kBookmarkSize;
  static constexpr int kRecNoOffset = kBookmarkSize + 4;
  static constexpr int kSize = kRecNoOffset + 4;

  explicit TRecordBufferTrailer(uint8_t* at) : at_(at) {}

  TKerbaRecord* Record() const {
    TKerbaRecord* record;
    std::memcpy(&record, at_, sizeof record);
    return record;
  }
  void SetRecord(const TKerbaRecord* record) { std::memcpy(at_, &record, sizeof record); }
  TBookmarkFlag Flag() const { return static_cast<TBookmarkFlag>(at_[kFlagOffset]); }
  void SetFlag(TBookmarkFlag flag) { at_[kFlagOffset] = static_cast<uint8_t>(flag); }
  int32_t RecNo() const {
    int32_t recNo;
    std::memcpy(&recNo, at_ + kRecNoOffset, sizeof recNo);
    return recNo;
  }
  void SetRecNo(int32_t recNo) { std::memcpy(at_ + kRecNoOffset, &recNo, sizeof recNo); }

  void Fill(const TKerbaRecord* record, TBookmarkFlag flag, int32_t recNo) {
    SetRecord(record);
    SetFlag(flag);
    SetRecNo(recNo);
  }

 private:
  uint8_t* at_;
};

}  // namespace kerba
