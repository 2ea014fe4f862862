// What a check before a run, or a proof after it, found: each finding is a
// text and the records it concerns, named by their RegN.
#pragma once

#include <string>
#include <vector>

namespace kavri {

enum class TFindingKind {
  fkRefusal,     // the run would refuse (nothing written)
  fkWarning,     // the run goes on; the rules themselves leave this behind
  fkDifference,  // the new catalogue does not hold what the old one held
};

struct TFinding {
  TFindingKind Kind;
  std::string Text;                  // UTF-8
  std::vector<std::string> Records;  // UTF-8: RegN, or the record's number when it has none
};

class TFindings {
 public:
  // Adds a finding, or a record to the finding of the same kind and text.
  void Add(TFindingKind kind, const std::string& text, const std::string& record = {}) {
    for (TFinding& finding : items_) {
      if (finding.Kind == kind && finding.Text == text) {
        if (!record.empty()) finding.Records.push_back(record);
        return;
      }
    }
    items_.push_back({kind, text, record.empty() ? std::vector<std::string>{} : std::vector<std::string>{record}});
  }
  void Append(const TFindings& other) {
    for (const TFinding& finding : other.items_) items_.push_back(finding);
  }
  const std::vector<TFinding>& Items() const { return items_; }
  size_t Count(TFindingKind kind) const {
    size_t count = 0;
    for (const TFinding& finding : items_) count += finding.Kind == kind ? 1 : 0;
    return count;
  }
  // Each record of a finding counts once; a finding without records once.
  size_t Occurrences(TFindingKind kind) const {
    size_t count = 0;
    for (const TFinding& finding : items_)
      if (finding.Kind == kind) count += finding.Records.empty() ? 1 : finding.Records.size();
    return count;
  }
  bool Any(TFindingKind kind) const { return Count(kind) > 0; }
  bool Empty() const { return items_.empty(); }

 private:
  std::vector<TFinding> items_;
};

}  // namespace kavri
