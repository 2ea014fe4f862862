// The progress of a run's step as one line of text, the same in the window and
// on the command line.
#pragma once

#include <cstdint>
#include <string>

#include "ConversionHost.h"

namespace kavri {

// What is done of what: a percentage while a table file is read or written,
// records done of all records while they are copied. UTF-8.
std::string ProgressText(TProgressStage stage, int64_t done, int64_t total);

}  // namespace kavri
