#include "dataset/UniqueCode.h"

#include <cstdint>

namespace kerba {

namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int64_t kTwoDigitRange = 62 * 62;            // 3844
constexpr int64_t kThreeDigitRange = 62 * 62 * 62;     // 238328

bool counterStarted = false;
int32_t counter = 0;

int32_t NextCounter(int hour, int minute) {
  if (!counterStarted) {
    counterStarted = true;
    counter = hour * 60 + minute;
  } else if (++counter >= kTwoDigitRange) {
    counter = 0;
  }
  return counter;
}

// Brings a part into its digit range. A value just past the range is reduced
// once, as codes have always been made; values further out (a clock before
// November 2000 or past March 2055) wrap around instead of overflowing the digits.
int64_t IntoRange(int64_t value, int64_t range) {
  if (value >= range && value < 2 * range) return value - range;
  value %= range;
  return value < 0 ? value + range : value;
}

void AppendDigits(std::string& out, int64_t value, int count) {
  char digits[3];
  for (int i = count - 1; i >= 0; --i) {
    digits[i] = kDigits[value % 62];
    value /= 62;
  }
  out.append(digits, count);
}

}  // namespace

std::string NewUniqueCode(TDateTime now) {
  const TTimeStamp stamp = DateTimeToTimeStamp(now);
  int hour = 0, minute = 0, second = 0, ms = 0;
  DecodeTime(stamp.Time, hour, minute, second, ms);

  int32_t epoch = 0;
  TryEncodeDate(2000, 11, 1, epoch);
  const int32_t count = NextCounter(hour, minute);

  const int64_t partA = (int64_t(stamp.Date) - epoch) * 24 + hour;
  const int64_t partB = int64_t(minute) * 60 + second;
  const int64_t partC = int64_t(ms / 10) * 1922 + count;

  std::string code;
  code.reserve(8);
  AppendDigits(code, IntoRange(partA, kThreeDigitRange), 3);
  AppendDigits(code, IntoRange(partB, kTwoDigitRange), 2);
  AppendDigits(code, IntoRange(partC, kThreeDigitRange), 3);
  return code;
}

void ResetUniqueCodeCounter() {
  counterStarted = false;
  counter = 0;
}

}  // namespace kerba
