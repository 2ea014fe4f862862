// TKerbaDataset: following a master dataset.
//
// A detail dataset shows only the records whose RangeFieldNames values equal
// the master's current key (MasterFields of the MasterSource's dataset, paired
// by position), and a new detail record takes that key. Following is done with
// the detail's range: start and end both become the master's key values, as
// text. The master link tells the detail when to follow and when to let go.
#include "dataset/KerbaDataset.h"

#include "dataset/KerbaDatasetConst.h"
#include "framework/DataSource.h"
#include "framework/DbErrors.h"

namespace kerba {

void TKerbaDataset::CreateMasterLink() {
  masterLink_ = std::make_unique<TKerbaMasterLink>(this);
  masterLink_->OnFollowMaster = [this](TKerbaMasterLink&) { MasterChanged(); };
  masterLink_->OnReleaseMaster = [this](TKerbaMasterLink&) { MasterDisabled(); };
}

TDataSource* TKerbaDataset::MasterSource() const {
  return masterLink_ != nullptr ? masterLink_->DataSource() : nullptr;
}

TDataSource* TKerbaDataset::GetDataSource() { return MasterSource(); }

void TKerbaDataset::SetMasterSource(TDataSource* value) {
  if (value != nullptr && IsLinkedTo(value)) DatabaseError(SCircularMasterLink, this);
  masterLink_->SetDataSource(value);
  if (value != nullptr && value->DataSet() != nullptr && dynamic_cast<TKerbaDataset*>(value->DataSet()) == nullptr)
    DatabaseError(SKerbaMasterOnly, this);
}

const std::string& TKerbaDataset::MasterFields() const { return masterLink_->FieldNames(); }

void TKerbaDataset::SetMasterFields(const std::string& value) { masterLink_->SetFieldNames(value); }

bool TKerbaDataset::FollowsMaster() const {
  return masterLink_ != nullptr && masterLink_->Active() && !masterLink_->Fields().empty();
}

// The master moved to another record, or one of its key fields changed.
void TKerbaDataset::MasterChanged() {
  if (!Active()) return;
  CheckBrowseMode();
  const std::string values = FieldValuesText(*masterLink_->DataSet(), masterLink_->FieldNames());
  SetRange(values, values);
}

// The master closed, or the link lost its data source or its key fields.
void TKerbaDataset::MasterDisabled() {
  if (Active()) CancelRange();
}

void TKerbaDataset::ApplyMasterRange() {
  if (!FollowsMaster()) return;
  const std::string values = FieldValuesText(*masterLink_->DataSet(), masterLink_->FieldNames());
  SetRange(values, values);
}

void TKerbaDataset::AssignMasterKeyValues() {
  if (!FollowsMaster()) return;
  std::vector<TField*> detailFields;
  GetFieldList(detailFields, rangeFieldNames_);
  const std::vector<TField*>& masterFields = masterLink_->Fields();
  for (size_t i = 0; i < masterFields.size(); ++i) {
    if (i >= detailFields.size()) ListIndexError(static_cast<long long>(i));
    detailFields[i]->SetAsVariant(masterFields[i]->AsVariant());
  }
}

}  // namespace kerba
