// The local date and time on Windows.
#include <windows.h>

#include "platform/Clock.h"

namespace kerba {

TDateTime SystemNow() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  TTimeStamp stamp;
  TryEncodeDate(local.wYear, local.wMonth, local.wDay, stamp.Date);
  TryEncodeTime(local.wHour, local.wMinute, local.wSecond, local.wMilliseconds, stamp.Time);
  return TimeStampToDateTime(stamp);
}

}  // namespace kerba
