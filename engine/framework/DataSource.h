// TDataSource: the connector between one dataset and the data links that follow
// it. It mirrors the dataset's state (dsInactive while disabled or without a
// dataset) and passes the dataset's events on to its links.
#pragma once

#include <functional>
#include <vector>

#include "Component.h"
#include "DbTypes.h"

namespace kerba {

class TDataSet;
class TDataLink;
class TField;
class TDataSource;

using TDataChangeEvent = std::function<void(TDataSource& sender, TField* field)>;
using TDataSourceNotifyEvent = std::function<void(TDataSource& sender)>;

class TDataSource : public TComponent {
 public:
  TDataSource() = default;
  explicit TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }
  ~TDataSource() override;

  TDataSet* DataSet() const { return dataSet_; }
  // Raises "Circular datalinks are not allowed" when dataSet depends on this
  // data source through its masters.
  void SetDataSet(TDataSet* dataSet);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  TDataSetState State() const { return state_; }
  // Whether dataSet follows this data source, directly or through a chain of
  // masters (setting it as this source's dataset would make a cycle).
  bool IsLinkedTo(TDataSet* dataSet) const;
  // Puts the dataset in edit state when it browses.
  void Edit();
  int DataLinkCount() const { return static_cast<int>(dataLinks_.size()); }

  TDataSourceNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TDataSourceNotifyEvent OnUpdateData;

 private:
  friend class TDataSet;
  friend class TDataLink;

  void AddDataLink(TDataLink* link);
  void RemoveDataLink(TDataLink* link);
  void DataEvent(TDataEvent event, intptr_t info);
  void NotifyDataLinks(TDataEvent event, intptr_t info);
  void UpdateState();
  void SetState(TDataSetState value);

  TDataSet* dataSet_ = nullptr;
  std::vector<TDataLink*> dataLinks_;
  TDataSetState state_ = dsInactive;
  bool enabled_ = true;
};

}  // namespace kerba
