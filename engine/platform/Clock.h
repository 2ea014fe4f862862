// The clock behind "TODAY" and "NOW" defaults; tests replace it.
#pragma once

#include <functional>

#include "DateTime.h"

namespace kerba {

// The current local date and time.
TDateTime Now();
// The system's own clock, whatever SetClock installed.
TDateTime SystemNow();
// Replaces the clock (tests); an empty function restores the system clock.
void SetClock(std::function<TDateTime()> clock);

}  // namespace kerba
