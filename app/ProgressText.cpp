/*
 * Turns a stage and its done and total counts into one UTF-8 line by filling the application's
 * templates, and formats byte sizes for those lines. The read and decipher stages show a
 * percentage and the file's size. Parse, check, copy and proof show done of total, and write shows
 * done alone.
 */
#include "ProgressText.h"

#include "AppTexts.h"

namespace kavri {
namespace {

// A whole percent, rounded down: 1 of 3 gives 33. A total of zero or less counts as finished, 100.
int64_t Percent(int64_t done, int64_t total) { return total > 0 ? done * 100 / total : 100; }

}  // namespace

std::string ProgressText(TProgressStage stage, int64_t done, int64_t total) {
  const std::string count = std::to_string(done);
  const std::string of = std::to_string(total);
  switch (stage) {
    case TProgressStage::psReadOld:
      return texts::Fill(texts::kProgressReadOld, {std::to_string(Percent(done, total)), SizeText(total)});
    case TProgressStage::psDecipherOld:
      return texts::Fill(texts::kProgressDecipherOld, {std::to_string(Percent(done, total)), SizeText(total)});
    case TProgressStage::psParseOld:
      return texts::Fill(texts::kProgressParseOld, {count, of});
    case TProgressStage::psReadNew:
      return texts::Fill(texts::kProgressReadNew, {std::to_string(Percent(done, total)), SizeText(total)});
    case TProgressStage::psDecipherNew:
      return texts::Fill(texts::kProgressDecipherNew, {std::to_string(Percent(done, total)), SizeText(total)});
    case TProgressStage::psParseNew:
      return texts::Fill(texts::kProgressParseNew, {count, of});
    case TProgressStage::psCheck:
      return texts::Fill(texts::kProgressCheck, {count, of});
    case TProgressStage::psCopy:
      return texts::Fill(texts::kProgressCopy, {count, of});
    case TProgressStage::psWrite:
      return texts::Fill(texts::kProgressWrite, {count});
    case TProgressStage::psProof:
      return texts::Fill(texts::kProofProgress, {count, of});
  }
  // Reached only for a stage value the switch does not name, which gets an empty text.
  return {};
}

std::string SizeText(uint64_t bytes) {
  constexpr uint64_t kKilo = 1024, kMega = kKilo * 1024, kGiga = kMega * 1024;
  // Divides rounding up: 1025 bytes gives (1025 + 1023) / 1024 = 2 KB.
  const auto up = [](uint64_t value, uint64_t unit) { return std::to_string((value + unit - 1) / unit); };
  if (bytes < kKilo) return texts::Fill(texts::kBytes, {std::to_string(bytes)});
  if (bytes < kMega) return texts::Fill(texts::kKilobytes, {up(bytes, kKilo)});
  if (bytes < 10 * kGiga) return texts::Fill(texts::kMegabytes, {up(bytes, kMega)});
  // Tenths of a gigabyte, with the decimal comma.
  const uint64_t tenths = (bytes * 10 + kGiga - 1) / kGiga;
  return texts::Fill(texts::kGigabytes, {std::to_string(tenths / 10) + "," + std::to_string(tenths % 10)});
}

}  // namespace kavri
