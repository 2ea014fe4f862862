/*
 * Turns field definitions into field objects and keeps the list of definitions that belongs to a
 * dataset. Each change to a definition or to the list calls TFieldDefs::Changed, which reports
 * DefChanged to the dataset at once or, between BeginUpdate and EndUpdate, once when the outermost
 * update ends. CreateField builds the field class for a definition's type and copies its name,
 * required flag and 1-based position. Update fills the list from the dataset's InitFieldDefs only
 * once.
 */
#include "FieldDefs.h"

#include "BlobFields.h"
#include "BooleanField.h"
#include "DataSet.h"
#include "DateTimeFields.h"
#include "DbConsts.h"
#include "DbErrors.h"
#include "NumericFields.h"
#include "StringField.h"
#include "platform/Cp1251.h"

namespace kerba {

using namespace dbconsts;

std::unique_ptr<TField> CreateFieldOfType(TFieldType type) {
  switch (type) {
    case ftString: return std::make_unique<TStringField>();
    case ftSmallint: return std::make_unique<TSmallintField>();
    case ftInteger: return std::make_unique<TIntegerField>();
    case ftLargeint: return std::make_unique<TLargeintField>();
    case ftAutoInc: return std::make_unique<TAutoIncField>();
    case ftBoolean: return std::make_unique<TBooleanField>();
    case ftFloat: return std::make_unique<TFloatField>();
    case ftCurrency: return std::make_unique<TCurrencyField>();
    case ftDate: return std::make_unique<TDateField>();
    case ftTime: return std::make_unique<TTimeField>();
    case ftDateTime: return std::make_unique<TDateTimeField>();
    case ftMemo: return std::make_unique<TMemoField>();
    case ftGraphic: return std::make_unique<TGraphicField>();
    case ftBlob:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary: return TBlobField::OfType(type);
    // Types without a field class here, such as ftWord, ftBCD, ftBytes, ftWideString or ftUnknown,
    // give nullptr, which CreateField reports as an unknown type.
    default: return nullptr;
  }
}

TFieldDef::TFieldDef(TFieldDefs* owner, std::string name, TFieldType dataType, int size, bool required)
    : owner_(owner), name_(std::move(name)), dataType_(dataType), size_(size), required_(required) {}

void TFieldDef::SetName(std::string name) {
  if (name.empty()) DatabaseError(SFieldNameMissing, owner_->DataSet());
  // Names compare with SameText through IndexOf, so "ID" and "id" clash; keeping its own name
  // passes.
  TFieldDef* other = owner_->Find(name);
  if (other != nullptr && other != this) DatabaseErrorFmt(SDuplicateName, {name, "TFieldDefs"});
  name_ = std::move(name);
  owner_->Changed();
}

void TFieldDef::SetDataType(TFieldType type) {
  dataType_ = type;
  owner_->Changed();
}

void TFieldDef::SetSize(int size) {
  size_ = size;
  owner_->Changed();
}

void TFieldDef::SetRequired(bool value) {
  required_ = value;
  owner_->Changed();
}

int TFieldDef::FieldNo() const {
  // The number is the 1-based position found by a linear scan: the third definition gives 3, one
  // no longer in its owner gives 0.
  int i = 1;
  for (const auto& def : *owner_) {
    if (def.get() == this) return i;
    ++i;
  }
  return 0;
}

std::unique_ptr<TField> TFieldDef::CreateField() const {
  std::unique_ptr<TField> field = CreateFieldOfType(dataType_);
  if (!field) DatabaseErrorFmt(SUnknownFieldType, {name_}, owner_->DataSet());
  // Only string fields take the definition's size; other kinds keep the size their class sets.
  if (dataType_ == ftString) {
    if (size_ < 0) DatabaseError(SInvalidFieldSize);
    field->size_ = size_;
  }
  field->fieldName_ = name_;
  field->required_ = required_;
  // The number is the position at creation; a later reordering of the definitions does not update
  // fields already made.
  field->fieldNo_ = FieldNo();
  return field;
}

TFieldDef& TFieldDefs::operator[](int index) const {
  // A negative or past-the-end index raises "List index out of bounds" with that index.
  if (index < 0 || index >= Count()) ListIndexError(index);
  return *items_[static_cast<size_t>(index)];
}

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType dataType, int size, bool required) {
  // An empty name is checked before duplicates and raises with the dataset named.
  if (name.empty()) DatabaseError(SFieldNameMissing, dataSet_);
  if (IndexOf(name) >= 0) DatabaseErrorFmt(SDuplicateName, {name, "TFieldDefs"});
  items_.push_back(std::make_unique<TFieldDef>(this, name, dataType, size, required));
  Changed();
  return *items_.back();
}

void TFieldDefs::Clear() {
  // Clearing an empty list signals no change.
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

int TFieldDefs::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(items_[static_cast<size_t>(i)]->Name(), name)) return i;
  return -1;
}

TFieldDef* TFieldDefs::Find(std::string_view name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : items_[static_cast<size_t>(i)].get();
}

void TFieldDefs::Assign(const TFieldDefs& source) {
  // Assigning to itself would clear the source before copying it, so it returns at once.
  if (&source == this) return;
  BeginUpdate();
  try {
    Clear();
    for (const auto& def : source) Add(def->Name(), def->DataType(), def->Size(), def->Required());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TFieldDefs::EndUpdate() {
  // An unmatched EndUpdate never takes the count below zero; the pending change is reported only
  // when the outermost update ends.
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ == 0 && pendingChange_) {
    pendingChange_ = false;
    if (dataSet_ != nullptr) dataSet_->DefChanged(*this);
  }
}

void TFieldDefs::Changed() {
  if (updateCount_ > 0) {
    pendingChange_ = true;
    return;
  }
  if (dataSet_ != nullptr) dataSet_->DefChanged(*this);
}

void TFieldDefs::Update() {
  if (updated_) return;
  if (dataSet_ != nullptr) dataSet_->InitFieldDefs();
  // The flag is set after InitFieldDefs returns, so a call that throws is retried next time; later
  // calls do nothing even if the definitions have changed.
  updated_ = true;
}

}  // namespace kerba
