// TKerbaColumnFilter: a filter's conditions tested over column copies of the
// fields they compare.
//
// Testing records one by one follows each store entry to its data and its
// text block, three scattered reads per record, and tests every condition of
// the chain for it. This filter instead copies, once per generation of the
// store, each compared field of every live record into one contiguous column
// (numbers as numbers, texts upper-cased one after another), and then tests a
// condition over a whole column at a time: number comparisons in tight loops
// over blocks of the column, LIKE by looking through all texts at once for a
// run of characters that every match must contain. Conditions it has no column
// for are tested record by record on what the others let through.
//
// It decides exactly what RecordPassesConditions decides for each record: its
// conditions never raise (CanSelect refuses chains that might), so the order
// in which they are tested changes nothing, and every column holds exactly the
// values a record test would read. The copies are current while the store's
// Generation() is the one they were made at; any other store or generation
// makes them again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/FormatSettings.h"
#include "query/KerbaCondition.h"
#include "storage/KerbaRecord.h"

namespace kerba {

class TKerbaCursor;

class TKerbaColumnFilter {
 public:
  TKerbaColumnFilter();
  ~TKerbaColumnFilter();
  TKerbaColumnFilter(const TKerbaColumnFilter&) = delete;
  TKerbaColumnFilter& operator=(const TKerbaColumnFilter&) = delete;

  // Whether Select can stand for testing each record with these conditions:
  // every condition is prepared, none can raise (a comparison of two fields
  // whose kinds do not compare raises on the first record that reaches it, so
  // there the order of the tests matters), and at least one has a column.
  static bool CanSelect(const TKerbaCFieldList& conditions);

  // Appends to out, in store order, every live entry of store whose data
  // passes every condition. REQUIRES: CanSelect(conditions), and the
  // conditions are prepared for store's current fields. The entries stay
  // valid as the store keeps them; the copies this filter holds stay until
  // the next Select or Clear.
  void Select(const TKerbaCFieldList& conditions, const TKerbaCursor& store, bool caseInsensitive,
              std::vector<TKerbaRecord*>& out, const TFormatSettings& fs = FormatSettings());

  // Drops every copy.
  void Clear();
  // Bytes the copies take.
  size_t BytesHeld() const;

 private:
  struct TColumn;

  void Refresh(const TKerbaCursor& store);
  TColumn* ColumnFor(const TKerbaField& field, const TFormatSettings& fs);
  void SelectNumbers(const std::vector<const TKerbaCField*>& numbers);
  void SelectLike(const TKerbaCField& condition, TColumn& column);
  void KeepWhere(const std::vector<const TKerbaCField*>& others, const TKerbaCursor& store, bool caseInsensitive,
                 const TFormatSettings& fs);
  void SelectAll();

  const TKerbaCursor* store_ = nullptr;
  uint64_t generation_ = 0;
  std::vector<TKerbaRecord*> live_;              // the live entries, in store order
  std::vector<std::unique_ptr<TColumn>> columns_;
  std::vector<uint32_t> selection_;              // indexes into live_ that passed so far
  size_t selected_ = 0;                          // how many of selection_ are in use
  bool all_ = true;                              // no condition has narrowed the selection yet
};

}  // namespace kerba
