// TKerbaDataset: following a master dataset.
//
// A detail dataset shows only the records whose RangeFieldNames values equal
// the master's current key, and a new detail record takes that key. The link
// to the master is not connected yet; these are the places where it acts.
#include "dataset/KerbaDataset.h"

namespace kerba {

void TKerbaDataset::ApplyMasterRange() {}

void TKerbaDataset::AssignMasterKeyValues() {}

}  // namespace kerba
