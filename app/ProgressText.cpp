#include "ProgressText.h"

#include "AppTexts.h"

namespace kavri {

std::string ProgressText(TProgressStage stage, int64_t done, int64_t total) {
  const std::string count = std::to_string(done);
  switch (stage) {
    case TProgressStage::psReadOld:
      return texts::Fill(texts::kProgressReadOld, {count});
    case TProgressStage::psReadNew:
      return texts::Fill(texts::kProgressReadNew, {count});
    case TProgressStage::psCopy:
      return texts::Fill(texts::kProgressCopy, {count, std::to_string(total)});
    case TProgressStage::psWrite:
      return texts::Fill(texts::kProgressWrite, {count});
  }
  return {};
}

}  // namespace kavri
