// Field definitions: what a dataset's source says its columns are (name, data
// type, size, required), from which the default field objects are made. A
// dataset fills them in InternalInitFieldDefs; a table created from scratch
// reads them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DbTypes.h"
#include "Field.h"

namespace kerba {

class TFieldDefs;

class TFieldDef {
 public:
  TFieldDef(TFieldDefs* owner, std::string name, TFieldType dataType, int size, bool required);

  const std::string& Name() const { return name_; }
  // Raises "Duplicate name '%s' in TFieldDefs" when another definition has it.
  void SetName(std::string name);
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType type);
  int Size() const { return size_; }
  void SetSize(int size);
  bool Required() const { return required_; }
  void SetRequired(bool value);
  // 1-based position in the definitions.
  int FieldNo() const;

  // A new field object of the class for the data type, named and sized after
  // this definition and bound to its number; raises "Field '%s' is of an
  // unknown type" for types without a field class.
  std::unique_ptr<TField> CreateField() const;

 private:
  TFieldDefs* owner_;
  std::string name_;
  TFieldType dataType_;
  int size_;
  bool required_;
};

class TFieldDefs {
 public:
  explicit TFieldDefs(TDataSet* dataSet) : dataSet_(dataSet) {}
  TFieldDefs(const TFieldDefs&) = delete;
  TFieldDefs& operator=(const TFieldDefs&) = delete;

  TDataSet* DataSet() const { return dataSet_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises "List index out of bounds (%d)".
  TFieldDef& operator[](int index) const;
  // An empty name raises "Field name missing"; a name already there raises
  // "Duplicate name '%s' in TFieldDefs".
  TFieldDef& Add(const std::string& name, TFieldType dataType, int size = 0, bool required = false);
  void Clear();
  // Case-insensitive; -1 / nullptr when absent.
  int IndexOf(std::string_view name) const;
  TFieldDef* Find(std::string_view name) const;
  // Copies the definitions of source.
  void Assign(const TFieldDefs& source);

  // Changes between BeginUpdate and EndUpdate are announced once, at the end,
  // to the dataset (DefChanged).
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  // Whether the definitions reflect the dataset's source; Update() asks the
  // dataset to fill them (InternalInitFieldDefs, when its cursor is open) unless
  // they do.
  bool Updated() const { return updated_; }
  void SetUpdated(bool value) { updated_ = value; }
  void Update();

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  friend class TFieldDef;
  void Changed();

  TDataSet* dataSet_;
  std::vector<std::unique_ptr<TFieldDef>> items_;
  int updateCount_ = 0;
  bool updated_ = false;
  bool pendingChange_ = false;
};

// The field class of a data type as a new object (nullptr for types without one).
std::unique_ptr<TField> CreateFieldOfType(TFieldType type);

}  // namespace kerba
