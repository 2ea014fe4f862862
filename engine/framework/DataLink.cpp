/*
 * Implements the link's reaction to dataset events, which a data source hands to DataEvent.
 * deUpdateState recomputes active_ and editing_ from the source's state, and the virtual hooks run
 * only when one of these flags changes or, for the other events, while the link is active.
 */
#include "DataLink.h"

#include "DataSet.h"
#include "DataSource.h"

namespace kerba {

TDataLink::~TDataLink() {
  // No notifications to a link that is going away.
  active_ = false;
  editing_ = false;
  if (dataSource_ != nullptr) dataSource_->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* dataSource) {
  if (dataSource == dataSource_) return;
  if (dataSource_ != nullptr) dataSource_->RemoveDataLink(this);
  // dataSource_ is not assigned here; that is left to the source's RemoveDataLink and AddDataLink.
  if (dataSource != nullptr) dataSource->AddDataLink(this);
}

TDataSet* TDataLink::DataSet() const { return dataSource_ != nullptr ? dataSource_->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool value) {
  if (readOnly_ == value) return;
  readOnly_ = value;
  UpdateState();
}

bool TDataLink::Edit() {
  if (!readOnly_ && dataSource_ != nullptr) dataSource_->Edit();
  return editing_;
}

void TDataLink::UpdateRecord() {
  updating_ = true;
  try {
    UpdateData();
  } catch (...) {
    // updating_ is reset on the error path too, so a failed UpdateData does not leave
    // RecordChanged suppressed.
    updating_ = false;
    throw;
  }
  updating_ = false;
}

void TDataLink::UpdateState() {
  const TDataSetState state = dataSource_ != nullptr ? dataSource_->State() : dsInactive;
  SetActive(state != dsInactive);
  SetEditing((state == dsEdit || state == dsInsert || state == dsSetKey) && !readOnly_);
}

void TDataLink::SetActive(bool value) {
  if (active_ == value) return;
  active_ = value;
  ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
  if (editing_ == value) return;
  editing_ = value;
  EditingChanged();
}

void TDataLink::DataEvent(TDataEvent event, intptr_t info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  // Every other event is ignored while inactive; deUpdateState passes even then, because it is
  // what makes the link active.
  if (!active_) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      // info is the changed field, or null for a whole record; a change the link itself writes
      // back during UpdateRecord is not echoed to it.
      if (!updating_) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange: DataSetChanged(); break;
    case deDataSetScroll: DataSetScrolled(static_cast<int>(info)); break;
    case deLayoutChange: LayoutChanged(); break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    default: break;
  }
}

}  // namespace kerba
