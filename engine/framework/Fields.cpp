/*
 * TFieldList holds plain pointers to fields it does not own, while TFields owns its fields through
 * unique_ptr and frees them when cleared or destroyed. Both lists raise the list index error for
 * any index outside [0, Count()). Name lookups compare case-insensitively with SameText and scan
 * in insertion order, so the first match wins. Adding, removing and clearing on TFields call the
 * dataset's CheckInactive first, and a field's dataset and number are set or reset as it enters or
 * leaves the list.
 */
#include "Fields.h"

#include "DataSet.h"
#include "DbConsts.h"
#include "DbErrors.h"
#include "platform/Cp1251.h"

namespace kerba {

using namespace dbconsts;

TField* TFieldList::operator[](int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return items_[static_cast<size_t>(index)];
}

int TFieldList::IndexOf(const TField* field) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)] == field) return i;
  return -1;
}

TFields::~TFields() { FreeAll(); }

TField* TFields::operator[](int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return items_[static_cast<size_t>(index)].get();
}

TField* TFields::FindField(std::string_view name) const {
  for (const auto& field : items_)
    if (SameText(field->FieldName(), name)) return field.get();
  return nullptr;
}

TField* TFields::FieldByName(std::string_view name) const {
  TField* field = FindField(name);
  if (field == nullptr) DatabaseErrorFmt(SFieldNotFound, {name}, dataSet_);
  return field;
}

// Compares each field's FieldNo, not its position in the list; a removed field has number 0, so it
// no longer matches.
TField* TFields::FieldByNumber(int fieldNo) const {
  for (const auto& field : items_)
    if (field->FieldNo() == fieldNo) return field.get();
  return nullptr;
}

int TFields::IndexOf(const TField* field) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].get() == field) return i;
  return -1;
}

TField* TFields::Add(std::unique_ptr<TField> field) {
  // A null field is ignored and gives nullptr before the dataset's state is checked.
  if (!field) return nullptr;
  if (dataSet_ != nullptr) dataSet_->CheckInactive();
  // Unnamed fields skip the duplicate check, so several fields with empty names can coexist.
  if (!field->FieldName().empty() && FindField(field->FieldName()) != nullptr)
    DatabaseErrorFmt(SDuplicateFieldName, {field->FieldName()}, dataSet_);
  field->dataSet_ = dataSet_;
  items_.push_back(std::move(field));
  return items_.back().get();
}

std::unique_ptr<TField> TFields::Remove(TField* field) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->get() != field) continue;
    // The state check only happens when the field is in the list; a foreign pointer returns
    // nullptr without it.
    if (dataSet_ != nullptr) dataSet_->CheckInactive();
    std::unique_ptr<TField> out = std::move(*it);
    items_.erase(it);
    // Detaches the field so that it no longer refers to this dataset or to its definition number.
    out->dataSet_ = nullptr;
    out->fieldNo_ = 0;
    return out;
  }
  return nullptr;
}

void TFields::Clear() {
  if (dataSet_ != nullptr) dataSet_->CheckInactive();
  FreeAll();
}

}  // namespace kerba
