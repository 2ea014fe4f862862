// TFields, the dataset's own list of its field objects (it owns them), and
// TFieldList, a list of references to fields such as GetFieldList fills.
// Indexing outside either list raises EListError "List index out of bounds (%d)".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Field.h"

namespace kerba {

class TFieldList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TField* operator[](int index) const;
  void Add(TField* field) { items_.push_back(field); }
  void Clear() { items_.clear(); }
  int IndexOf(const TField* field) const;
  bool Contains(const TField* field) const { return IndexOf(field) >= 0; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TField*> items_;
};

class TFields {
 public:
  explicit TFields(TDataSet* dataSet) : dataSet_(dataSet) {}
  TFields(const TFields&) = delete;
  TFields& operator=(const TFields&) = delete;
  ~TFields();

  int Count() const { return static_cast<int>(items_.size()); }
  TField* operator[](int index) const;
  // Case-insensitive search by name; nullptr when absent.
  TField* FindField(std::string_view name) const;
  // Raises "Field '%s' not found" (naming the dataset).
  TField* FieldByName(std::string_view name) const;
  // The field bound to field definition number fieldNo; nullptr when absent.
  TField* FieldByNumber(int fieldNo) const;
  int IndexOf(const TField* field) const;

  // Takes ownership; the field now belongs to this list's dataset. A field of
  // the same name (case-insensitive) raises "Duplicate field name '%s'".
  TField* Add(std::unique_ptr<TField> field);
  // Gives a field back to the caller, out of the dataset.
  std::unique_ptr<TField> Remove(TField* field);
  // Frees every field. Refused on an open dataset, like Add and Remove: its
  // buffers, key buffers and master link point at the fields.
  void Clear();

  auto begin() const { return FieldIterator{items_.begin()}; }
  auto end() const { return FieldIterator{items_.end()}; }

 private:
  friend class TDataSet;
  // Frees every field whatever the dataset's state (the dataset's own closing).
  void FreeAll() { items_.clear(); }

  struct FieldIterator {
    std::vector<std::unique_ptr<TField>>::const_iterator it;
    TField* operator*() const { return it->get(); }
    FieldIterator& operator++() {
      ++it;
      return *this;
    }
    bool operator!=(const FieldIterator& other) const { return it != other.it; }
    bool operator==(const FieldIterator& other) const { return it == other.it; }
  };

  TDataSet* dataSet_;
  std::vector<std::unique_ptr<TField>> items_;
};

}  // namespace kerba
