// Data links: objects that follow a dataset through a data source and are told
// when it opens or closes (ActiveChanged), changes state (EditingChanged),
// scrolls (DataSetScrolled), changes as a whole (DataSetChanged), changes one
// record or field (RecordChanged), is about to leave its record or state
// (CheckBrowseMode), or wants the link's pending values (UpdateData).
// TDetailDataLink is the link of a detail dataset that follows a master.
#pragma once

#include <cstdint>

#include "DbTypes.h"

namespace kerba {

class TDataSet;
class TDataSource;
class TField;

class TDataLink {
 public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* dataSource);
  // The data source's dataset, if any.
  TDataSet* DataSet() const;
  // The data source is set and its dataset is open (and the source enabled).
  bool Active() const { return active_; }
  // The dataset is in an edit mode and the link is not read-only.
  bool Editing() const { return editing_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  // Puts the dataset in edit state when possible; returns Editing().
  bool Edit();
  // Asks UpdateData for the link's pending value (RecordChanged is not called
  // back meanwhile).
  void UpdateRecord();

 protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int distance) { DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* field) {}
  virtual void UpdateData() {}

 private:
  friend class TDataSource;
  void DataEvent(TDataEvent event, intptr_t info);
  void UpdateState();
  void SetActive(bool value);
  void SetEditing(bool value);

  TDataSource* dataSource_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
};

class TDetailDataLink : public TDataLink {
 public:
  // The dataset that follows the master through this link.
  TDataSet* DetailDataSet() { return GetDetailDataSet(); }

 protected:
  virtual TDataSet* GetDetailDataSet() { return nullptr; }
};

}  // namespace kerba
