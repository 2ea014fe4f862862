// What a dataset tells the database component it belongs to.
//
// The database component (TKerbaDatabase) lives above the dataset layer; the
// dataset only needs to announce when it opens, closes, and starts or stops
// holding unsaved changes, so it talks to the database through this base.
#pragma once

#include "framework/Component.h"

namespace kerba {

class TKerbaDataset;

class TKerbaCustomDatabase : public TComponent {
 public:
  virtual void RegisterOpenDataset(TKerbaDataset* dataset) = 0;
  virtual void UnregisterOpenDataset(TKerbaDataset* dataset) = 0;
  virtual void RegisterChangedDataset(TKerbaDataset* dataset) = 0;
  virtual void UnregisterChangedDataset(TKerbaDataset* dataset) = 0;
};

}  // namespace kerba
