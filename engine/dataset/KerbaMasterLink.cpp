#include "dataset/KerbaMasterLink.h"

#include <algorithm>

#include "dataset/KerbaDataset.h"
#include "framework/DataSource.h"

namespace kerba {

TKerbaMasterLink::TKerbaMasterLink(TKerbaDataset* detail) : detail_(detail) {}

TKerbaMasterLink::~TKerbaMasterLink() {
  // Nothing is followed or released any more: the detail is going away.
  OnFollowMaster = nullptr;
  OnReleaseMaster = nullptr;
  fields_.clear();
}

void TKerbaMasterLink::SetFieldNames(const std::string& value) {
  if (value == fieldNames_) return;
  fieldNames_ = value;
  ActiveChanged();
}

void TKerbaMasterLink::ActiveChanged() {
  fields_.clear();
  if (Active() && DataSet() != nullptr) {
    try {
      DataSet()->GetFieldList(fields_, fieldNames_);
    } catch (...) {
      fields_.clear();
      throw;
    }
  }
  if (detail_ == nullptr || !detail_->Active() || detail_->IsDestroying()) return;
  if (Active() && !fields_.empty()) {
    if (OnFollowMaster) OnFollowMaster(*this);
  } else {
    if (OnReleaseMaster) OnReleaseMaster(*this);
  }
}

void TKerbaMasterLink::LayoutChanged() { ActiveChanged(); }

void TKerbaMasterLink::CheckBrowseMode() {
  if (detail_ != nullptr && detail_->Active()) detail_->CheckBrowseMode();
}

void TKerbaMasterLink::RecordChanged(TField* field) {
  if (DataSource() == nullptr || DataSource()->State() == dsSetKey) return;
  if (detail_ == nullptr || !detail_->Active() || fields_.empty() || !OnFollowMaster) return;
  if (field != nullptr && std::find(fields_.begin(), fields_.end(), field) == fields_.end()) return;
  // Only a master of the engine's own kind is followed record by record.
  if (dynamic_cast<TKerbaDataset*>(DataSet()) == nullptr) return;
  OnFollowMaster(*this);
}

TDataSet* TKerbaMasterLink::GetDetailDataSet() { return detail_; }

}  // namespace kerba
