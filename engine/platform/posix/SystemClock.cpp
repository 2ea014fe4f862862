// The local date and time on a POSIX system.
#include <chrono>
#include <ctime>

#include "platform/Clock.h"

namespace kerba {

TDateTime SystemNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // Milliseconds past the whole second of the same reading; 0 to 999 after the epoch.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  TTimeStamp stamp;
  // tm_year counts from 1900 and tm_mon from 0: tm_year 124, tm_mon 0 give 2024, month 1.
  TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, stamp.Date);
  // A leap second (tm_sec 60) is held at 59.
  TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(ms), stamp.Time);
  return TimeStampToDateTime(stamp);
}

}  // namespace kerba
