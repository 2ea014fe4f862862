// The progress of a run's step as one line of text, the same in the window and
// on the command line, and sizes as a person reads them.
#pragma once

#include <cstdint>
#include <string>

#include "ConversionHost.h"

namespace kavri {

// What is done of what: the part of a table file read (a percentage and the
// file's size), records done of all records, or the percentage of the new
// file written. UTF-8.
std::string ProgressText(TProgressStage stage, int64_t done, int64_t total);

// "512 Б", "12 КБ", "840 МБ", "12,5 ГБ": bytes below a kilobyte, kilobytes
// below a megabyte, megabytes below ten gigabytes, then gigabytes to a tenth;
// rounded up, so that a need is never understated.
std::string SizeText(uint64_t bytes);

}  // namespace kavri
