#include "dataset/KerbaMasterLink.h"

#include <algorithm>

#include "dataset/KerbaDataset.h"
#include "framework/DataSource.h"
#include "framework/DbConsts.h"
#include "framework/DbErrors.h"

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
  Follow(true);
}

void TKerbaMasterLink::ActiveChanged() { Follow(false); }

namespace {

// The first of the ";"-separated names that the dataset has no field of; "" when it has them all.
std::string MissingFieldName(const TDataSet& dataSet, const std::string& names) {
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    std::string name = names.substr(start, end - start);
    const size_t first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
    if (!name.empty() && dataSet.FindField(name) == nullptr) return name;
    start = end + 1;
  }
  return std::string();
}

}  // namespace

void TKerbaMasterLink::Follow(bool raiseBadLink) {
  fields_.clear();
  broken_ = false;
  if (Active() && DataSet() != nullptr) {
    const std::string missing = MissingFieldName(*DataSet(), fieldNames_);
    if (!missing.empty()) {
      broken_ = true;
      Released();
      // The detail's own change of its link raises; the master opening or
      // changing its fields must not fail for one detail's bad link (nor stop
      // telling the other details): it goes to the application's error
      // display, naming the detail.
      try {
        DatabaseErrorFmt(dbconsts::SFieldNotFound, {missing}, detail_);
      } catch (...) {
        if (raiseBadLink) throw;
        ApplicationHandleCurrentException();
      }
      return;
    }
    DataSet()->GetFieldList(fields_, fieldNames_);
  }
  if (Active() && !fields_.empty()) {
    if (detail_ == nullptr || !detail_->Active() || detail_->IsDestroying()) return;
    if (OnFollowMaster) OnFollowMaster(*this);
  } else {
    Released();
  }
}

void TKerbaMasterLink::Released() {
  if (detail_ == nullptr || !detail_->Active() || detail_->IsDestroying()) return;
  if (OnReleaseMaster) OnReleaseMaster(*this);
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
