// The look at every old record before anything is written: what the records
// need of the targets (the longest RegN, the pictures' count and bytes) and
// what the rules would leave behind (pictures that are not JPEG, empty or cut
// short, RegN values that repeat, texts the new fields would cut, a picture
// without a RegN to name its file).
//
// A real run and the check that changes nothing both make this look, through
// the run's pre-write phase; the check then sums it up with
// CheckSummaryLines.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ConversionFindings.h"
#include "ConversionTable.h"
#include "TargetChecks.h"

namespace kavri {

// What the old records need of the targets.
struct TOldRecordsNeeds {
  int64_t Records = 0;
  size_t LongestRegN = 0;  // bytes of code page 1251
  int64_t Pictures = 0;    // pictures that hold bytes
  uint64_t PictureBytes = 0;
};

// Called after each record with the records looked at and all of them.
using TLookProgress = std::function<void(int64_t done, int64_t total)>;

// Walks every record of the open old table (from); to is the open new table,
// whose text fields' sizes tell which values would be cut. Leaves from on no
// particular record. Adds the warnings and refusals to findings.
TOldRecordsNeeds LookAtOldRecords(TConversionTable& from, TConversionTable& to, TFindings& findings,
                                  const TLookProgress& progress);

// True when the bytes end a JPEG picture: its end marker within the last
// bytes (some writers pad after it). Bytes cut short on an old disk lack it.
bool JpegEndPresent(const uint8_t* data, size_t size);

// The name a finding gives an old record: its RegN, UTF-8, or "запись N"
// (its place in the table, from 1) when it has none.
std::string RecordName(TConversionTable& from, int64_t number);

// The findings as log lines: each with its kind and the records it concerns.
std::vector<std::string> FindingLines(const TFindings& findings);

}  // namespace kavri
