// The unique codes behind the "UNICOD" default value of text fields.
//
// A code is eight base-62 digits built from the clock and a program-wide counter,
// so that two records made in the same hundredth of a second still differ.
#pragma once

#include <string>

#include "platform/DateTime.h"

namespace kerba {

// A new code for the given moment; advances the program-wide counter.
std::string NewUniqueCode(TDateTime now);

// Forgets the counter, so that its next use starts again from the time of day.
// For tests only: the counter otherwise lives as long as the program.
void ResetUniqueCodeCounter();

}  // namespace kerba
