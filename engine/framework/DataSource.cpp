/*
 * Connects a dataset to its data links: the dataset's events arrive in DataEvent, which forwards
 * them to every attached link and then to the OnDataChange or OnUpdateData handler. The source's
 * state mirrors the dataset's state only while enabled and attached, otherwise it is dsInactive,
 * and each change is pushed to the links as deUpdateState.
 */
#include "DataSource.h"

#include <algorithm>

#include "DataLink.h"
#include "DataSet.h"
#include "DbConsts.h"
#include "DbErrors.h"

namespace kerba {

using namespace dbconsts;

// Handlers are cleared before detaching so no user code runs on a half-destroyed source; links are
// then removed from the back, each told of its new state.
TDataSource::~TDataSource() {
  Destroying();
  OnStateChange = nullptr;
  OnDataChange = nullptr;
  OnUpdateData = nullptr;
  SetDataSet(nullptr);
  while (!dataLinks_.empty()) RemoveDataLink(dataLinks_.back());
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  // Refuses a dataset whose master chain already leads back to this source, since notifications
  // would then loop.
  if (IsLinkedTo(dataSet)) DatabaseError(SCircularDataLink, this);
  if (dataSet_ != nullptr) dataSet_->RemoveDataSource(this);
  if (dataSet != nullptr) dataSet->AddDataSource(this);
}

void TDataSource::SetEnabled(bool value) {
  enabled_ = value;
  UpdateState();
}

bool TDataSource::IsLinkedTo(TDataSet* dataSet) const {
  int guard = 0;
  // The guard caps the walk at 1000 steps in case the master chain itself forms a cycle.
  while (dataSet != nullptr && guard++ < 1000) {
    TDataSource* source = dataSet->GetDataSource();
    if (source == nullptr) break;
    if (source == this) return true;
    dataSet = source->DataSet();
  }
  return false;
}

void TDataSource::Edit() {
  if (state_ == dsBrowse && dataSet_ != nullptr) dataSet_->Edit();
}

void TDataSource::AddDataLink(TDataLink* link) {
  dataLinks_.push_back(link);
  link->dataSource_ = this;
  link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
  link->dataSource_ = nullptr;
  dataLinks_.erase(std::remove(dataLinks_.begin(), dataLinks_.end(), link), dataLinks_.end());
  link->UpdateState();
}

void TDataSource::UpdateState() {
  SetState(enabled_ && dataSet_ != nullptr ? dataSet_->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState value) {
  if (state_ == value) return;
  const TDataSetState prior = state_;
  state_ = value;
  NotifyDataLinks(deUpdateState, 0);
  // Links are still told during destruction, but user handlers are not; leaving dsInactive (for
  // example on open) also reports a data change with no field.
  if (IsDestroying()) return;
  if (OnStateChange) OnStateChange(*this);
  if (prior == dsInactive && OnDataChange) OnDataChange(*this, nullptr);
}

void TDataSource::NotifyDataLinks(TDataEvent event, intptr_t info) {
  // A link may leave (or join) while it is told: walk a copy and skip the gone.
  const std::vector<TDataLink*> links = dataLinks_;
  for (TDataLink* link : links)
    if (std::find(dataLinks_.begin(), dataLinks_.end(), link) != dataLinks_.end()) link->DataEvent(event, info);
}

void TDataSource::DataEvent(TDataEvent event, intptr_t info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  // While inactive, only state updates get through.
  if (state_ == dsInactive) return;
  NotifyDataLinks(event, info);
  switch (event) {
    case deFieldChange:
      if (OnDataChange) OnDataChange(*this, reinterpret_cast<TField*>(info));
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) OnDataChange(*this, nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(*this);
      break;
    default: break;
  }
}

}  // namespace kerba
