/*
 * Now calls the function that SetClock installed, or SystemNow while that function is empty; both
 * share one function-local static.
 */
#include "Clock.h"

namespace kerba {
namespace {

std::function<TDateTime()>& ClockOverride() {
  static std::function<TDateTime()> clock;
  return clock;
}

}  // namespace

TDateTime Now() { return ClockOverride() ? ClockOverride()() : SystemNow(); }

void SetClock(std::function<TDateTime()> clock) { ClockOverride() = std::move(clock); }

}  // namespace kerba
