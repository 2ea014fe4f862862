// TKerbaDataset: reading a field of any record of the view by its position,
// without moving the current record (what a grid over a large view needs:
// it asks for the rows it shows, in any order, while the user stays on one).
//
// The field objects read through GetStateBuffer; the temporary filter state
// points it at a store record, the same way the filter reads the record it
// tests. Nothing is fetched into a record buffer and no event fires.
#include "dataset/KerbaDataset.h"
#include "framework/DbConsts.h"
#include "framework/DbErrors.h"

namespace kerba {

TDataSetState TKerbaDataset::EnterViewRecord(int index, TField* field, const TKerbaRecord*& previous) {
  CheckActive();
  if (field == nullptr || field->DataSet() != this)
    DatabaseErrorFmt(dbconsts::SFieldNotFound, {field != nullptr ? field->FieldName() : std::string()}, this);
  if (index < 0 || index >= ViewCount()) DatabaseError(dbconsts::SRecordNotFound, this);
  previous = recordUnderTest_;
  const TKerbaRecord* record = view_[static_cast<size_t>(index)];
  // The record being edited shows its pending values, which only the active
  // buffer holds: it is read in the edit state as it stands.
  if (State() == dsEdit && record == ActiveRecord()) return State();
  recordUnderTest_ = record;
  return SetTempState(dsFilter);
}

void TKerbaDataset::LeaveViewRecord(TDataSetState saved, const TKerbaRecord* previous) {
  if (State() != saved) RestoreState(saved);
  recordUnderTest_ = previous;
}

TVariant TKerbaDataset::ViewFieldValue(int index, TField* field) {
  const TKerbaRecord* previous = nullptr;
  const TDataSetState saved = EnterViewRecord(index, field, previous);
  try {
    TVariant value = field->FieldKind() == fkData ? field->Value() : TVariant::Null();
    LeaveViewRecord(saved, previous);
    return value;
  } catch (...) {
    LeaveViewRecord(saved, previous);
    throw;
  }
}

std::string TKerbaDataset::ViewFieldText(int index, TField* field) {
  const TKerbaRecord* previous = nullptr;
  const TDataSetState saved = EnterViewRecord(index, field, previous);
  try {
    std::string text = field->FieldKind() == fkData ? field->DisplayText() : std::string();
    LeaveViewRecord(saved, previous);
    return text;
  } catch (...) {
    LeaveViewRecord(saved, previous);
    throw;
  }
}

}  // namespace kerba
