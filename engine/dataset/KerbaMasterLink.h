// TKerbaMasterLink: the link through which a detail dataset follows its master.
//
// The link watches the master through a data source. The framework tells it,
// synchronously, when the master opens or closes or its fields change
// (ActiveChanged, LayoutChanged), before the master leaves its record or state
// (CheckBrowseMode), and when the master's record or one of its fields changes
// (RecordChanged). The link keeps the master's key fields (MasterFields) while
// it is active and hands the following itself to the detail's handlers:
// OnFollowMaster when the detail must show the master's current key,
// OnReleaseMaster when there is no master key to follow any more.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/DataLink.h"

namespace kerba {

class TField;
class TKerbaDataset;
class TKerbaMasterLink;

using TMasterLinkEvent = std::function<void(TKerbaMasterLink& sender)>;

class TKerbaMasterLink : public TDetailDataLink {
 public:
  // detail owns the link and outlives it.
  explicit TKerbaMasterLink(TKerbaDataset* detail);
  ~TKerbaMasterLink() override;

  // The master's key fields, separated by ";". A different text is taken at
  // once: the master fields are looked up again and the detail follows or is
  // released.
  const std::string& FieldNames() const { return fieldNames_; }
  void SetFieldNames(const std::string& value);
  // The master's fields named by FieldNames while the link is active; empty
  // otherwise. The pointers stay valid while the master stays open.
  const std::vector<TField*>& Fields() const { return fields_; }
  // The master is open but lacks a field that FieldNames names: the detail
  // follows nothing and shows no records until the link is mended.
  bool Broken() const { return broken_; }

  TMasterLinkEvent OnFollowMaster;
  TMasterLinkEvent OnReleaseMaster;

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  TDataSet* GetDetailDataSet() override;

 private:
  // Looks the master fields up again; then the detail follows or is released.
  // A name the master lacks raises when raiseBadLink is set, and goes to the
  // application's error display otherwise.
  void Follow(bool raiseBadLink);
  void Released();

  TKerbaDataset* detail_;
  bool broken_ = false;
  std::string fieldNames_;
  std::vector<TField*> fields_;
};

}  // namespace kerba
