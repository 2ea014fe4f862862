// TKerbaBlobStream: the stream through which a BLOB field's value is read and
// written.
//
// The stream holds a private copy of the value: what it reads is the value at
// the time it was made, and what is written to it reaches the dataset's active
// record buffer only when the stream is destroyed (and the store only when the
// record is posted). A stream that outlives the open dataset it was made for
// writes nothing back.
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
  bool modified_ = false;
};

}  // namespace kerba
