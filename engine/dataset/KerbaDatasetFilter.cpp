// TKerbaDataset: filtering the view.
//
// A dataset shows only the records that its Filter text and its OnFilterRecord
// handler accept, when Filtered is set; FindRecord applies both whether
// Filtered is set or not. The Filter text is parsed once when it is set; its
// conditions are prepared against the store before every rebuild of the view
// and every find, and then test each store record in place.
#include "dataset/KerbaDataset.h"
#include "framework/DbErrors.h"
#include "query/KerbaFieldText.h"
#include "query/KerbaParser.h"
#include "query/KerbaQueryErrors.h"

namespace kerba {

void TKerbaDataset::SetFilterText(const std::string& text) {
  // The new text is parsed before anything changes: a text that does not
  // parse leaves the previous text, its conditions and the view as they were.
  std::unique_ptr<TKerbaCFieldList> parsed;
  if (!text.empty()) {
    try {
      TKerbaParser parser;
      parser.Tokenize(text);
      parsed = std::make_unique<TKerbaCFieldList>();
      parser.BuildConditions(*parsed, 0);
    } catch (const EKerbaQueryError& e) {
      DatabaseError(e.Message);
    }
  }
  // A pending edit is posted before the filter changes, so that a post that
  // fails leaves the previous filter in force.
  if (Active()) CheckBrowseMode();
  std::unique_ptr<TKerbaCFieldList> previous = std::move(conditions_);
  const std::string previousText = Filter();
  conditions_ = std::move(parsed);
  TDataSet::SetFilterText(text);
  if (!Active()) return;
  try {
    RebuildView(false);
  } catch (...) {
    // A filter that cannot be applied (fields of kinds that do not compare,
    // a handler that raises) leaves the previous one in force, with its view.
    conditions_ = std::move(previous);
    TDataSet::SetFilterText(previousText);
    throw;
  }
}

void TKerbaDataset::SetFiltered(bool value) {
  if (!Active()) {
    TDataSet::SetFiltered(value);
    return;
  }
  CheckBrowseMode();
  const bool previous = Filtered();
  TDataSet::SetFiltered(value);
  try {
    RebuildView(false);
  } catch (...) {
    TDataSet::SetFiltered(previous);
    throw;
  }
  First();
}

void TKerbaDataset::SetFilterOptions(TFilterOptions options) {
  if (!Active() || !Filtered()) {
    TDataSet::SetFilterOptions(options);
    return;
  }
  // The options change what the filter accepts: the view follows at once.
  CheckBrowseMode();
  const TFilterOptions previous = FilterOptions();
  TDataSet::SetFilterOptions(options);
  try {
    RebuildView(false);
  } catch (...) {
    TDataSet::SetFilterOptions(previous);
    throw;
  }
}

void TKerbaDataset::DiscardConditions() { conditions_.reset(); }

void TKerbaDataset::PrepareFilter() {
  if (conditions_ == nullptr || store_ == nullptr) return;
  try {
    PrepareConditions(*conditions_, *store_);
  } catch (const EKerbaQueryError& e) {
    DatabaseError(e.Message, this);
  }
}

bool TKerbaDataset::RecordPassesFilter(const TKerbaRecord* record) {
  if (conditions_ == nullptr) return true;
  if (store_ == nullptr || record == nullptr) return false;
  try {
    return RecordPassesConditions(*conditions_, *store_, record->Data, FilterOptions().Contains(foCaseInsensitive));
  } catch (const EKerbaQueryError& e) {
    DatabaseError(e.Message, this);
  }
}

bool TKerbaDataset::SelectByColumns(std::vector<TKerbaRecord*>& records) {
  if (conditions_ == nullptr || store_ == nullptr || !TKerbaColumnFilter::CanSelect(*conditions_)) return false;
  try {
    columnFilter_.Select(*conditions_, *store_, FilterOptions().Contains(foCaseInsensitive), records);
  } catch (const EKerbaQueryError& e) {
    DatabaseError(e.Message, this);
  }
  return true;
}

bool TKerbaDataset::RecordAccepted(const TKerbaRecord* record, bool byText) {
  if (byText && !RecordPassesFilter(record)) return false;
  if (!OnFilterRecord) return true;
  recordUnderTest_ = record;
  bool accept = true;
  try {
    OnFilterRecord(*this, accept);
  } catch (...) {
    recordUnderTest_ = nullptr;
    throw;
  }
  recordUnderTest_ = nullptr;
  return accept;
}

std::string TKerbaDataset::ValueToText(const TKerbaField& field, const TKerbaRecord* record) const {
  if (record == nullptr || record->Data == nullptr) return std::string();
  return kerba::ValueToText(field, record->Data);
}

}  // namespace kerba
