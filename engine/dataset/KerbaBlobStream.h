// TKerbaBlobStream: the stream through which a BLOB field's value is read and
// written.
//
// The stream holds a private copy of the value: what it reads is the value at
// the time it was made, and what is written to it reaches the dataset's active
// record buffer only when the stream is destroyed (and the store only when the
// record is posted). A stream writes back only into the record it was opened
// for, while that edit or insert is still going on: once the record has been
// posted, cancelled or left, or the dataset has closed, nothing is written.
#pragma once

#include "framework/Field.h"
#include "framework/Stream.h"

namespace kerba {

class TKerbaDataset;

class TKerbaBlobStream : public TMemoryStream {
 public:
  // Loads the field's value for reading modes; for writing modes checks that
  // the field can be written and starts from an empty value.
  TKerbaBlobStream(TField* field, TBlobStreamMode mode);
  ~TKerbaBlobStream() override;

  int64_t Write(const void* buffer, int64_t count) override;

  bool Modified() const { return modified_; }

 private:
  friend class TKerbaDataset;

  void LoadValue();
  void WriteBack();
  // The dataset closed or went away.
  void DatasetGone() { dataset_ = nullptr; }

  TField* field_;
  TKerbaDataset* dataset_;
  int fieldNo_;
  // The edit or insert of the dataset the stream was opened in; the value is
  // written back only while that same edit is still going on.
  uint64_t editSerial_ = 0;
  bool modified_ = false;
};

}  // namespace kerba
