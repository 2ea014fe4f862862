// TKerbaDataset: filtering the view.
//
// A dataset shows only the records that its Filter text and its OnFilterRecord
// handler accept, when Filtered is set. The Filter text's condition language
// belongs to the query layer; until it is connected here, a Filter text is kept
// but yields no conditions, and only OnFilterRecord decides.
#include "dataset/KerbaDataset.h"

namespace kerba {

void TKerbaDataset::SetFilterText(const std::string& text) {
  DiscardConditions();
  TDataSet::SetFilterText(text);
  if (Active()) {
    CheckBrowseMode();
    RebuildView(false);
  }
}

void TKerbaDataset::SetFiltered(bool value) {
  if (!Active()) {
    TDataSet::SetFiltered(value);
    return;
  }
  CheckBrowseMode();
  TDataSet::SetFiltered(value);
  RebuildView(false);
  First();
}

void TKerbaDataset::PrepareFilter() {}

bool TKerbaDataset::RecordPassesFilter(const TKerbaRecord*) { return true; }

void TKerbaDataset::DiscardConditions() {}

}  // namespace kerba
