// The proof after a run ("Сверка"): the new catalogue read back from disk and
// compared with the old one under the same field rules.
//
// Record by record (the new table's records in the order they were appended,
// the old table's in the order the run copied them): every field the rules
// set must hold the old value (a text the new field is too short for is cut,
// which is a warning); each picture's stored path must be the one the naming
// rule gives, and the file it names must hold exactly the old record's bytes;
// no JPEG file in the image folder may be left that no record names; the
// lists copied must be their sources. What the rules themselves leave behind
// (a picture that is not JPEG has its path stored and no file; a later record
// of the same RegN replaces an earlier one's picture) is a warning, naming
// its records; anything else is a difference.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ConversionFindings.h"
#include "ConversionHost.h"
#include "ConversionTable.h"

namespace kavri {

struct TProofResult {
  int64_t Records = 0;   // records compared
  int64_t Pictures = 0;  // picture files compared with the old bytes
  TFindings Findings;
};

// Called after each record with the records compared and all of them.
using TProofProgress = std::function<void(int64_t done, int64_t total)>;

// from: the old table, open (as the run read it); to: the new table, opened
// from its file after the run. Both are left open, on no particular record.
// The lists ticked in inputs must have been copied; every list present in
// both installations must equal its source.
TProofResult ProveConversion(TConversionTable& from, TConversionTable& to, const TConversionInputs& inputs,
                             const TProofProgress& progress);

// "Сверка: 12 345 записей, 20 001 изображение, расхождений нет", or with the
// count of differences and warnings, followed by each finding.
std::vector<std::string> ProofSummaryLines(const TProofResult& result);

}  // namespace kavri
