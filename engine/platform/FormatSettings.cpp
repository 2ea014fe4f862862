// Number, date and time texts in the locale's formats.
#include "FormatSettings.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "Clock.h"

namespace kerba {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// -1 for anything but a hex digit, which ParseInteger takes as a failed parse.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The shared integer syntax; magnitude limits for the positive and negative side.
bool ParseInteger(std::string_view text, uint64_t maxPositive, uint64_t maxNegative, bool& negative,
                  uint64_t& magnitude) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // "$1F", "x1F" and "0x1F" all read as hex 31; the prefix comes after the sign, as in "-$10".
  int base = 10;
  if (!text.empty() && (text.front() == '$' || text.front() == 'x' || text.front() == 'X')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // A lone sign or prefix, such as "-" or "$", is no number.
  if (text.empty()) return false;
  // The negative side may go one further: for int32, "-2147483648" is accepted while "2147483648"
  // is refused.
  const uint64_t limit = negative ? maxNegative : maxPositive;
  magnitude = 0;
  for (char c : text) {
    const int d = base == 10 ? (c >= '0' && c <= '9' ? c - '0' : -1) : HexDigit(c);
    // Only leading spaces are skipped, so a trailing space fails here as a non-digit.
    if (d < 0) return false;
    // Tests magnitude * base + d > limit without overflowing: with limit 2147483647, magnitude
    // 214748364 and d = 8, (2147483647 - 8) / 10 = 214748363, so it is refused.
    if (magnitude > (limit - d) / base) return false;
    magnitude = magnitude * base + d;
  }
  return true;
}

// Which of day, month and year the short date format puts first, second, third.
struct DateOrder {
  // The order used when the format names fewer than three parts.
  char parts[3] = {'d', 'm', 'y'};
};

DateOrder OrderOf(const std::string& format) {
  DateOrder order;
  int n = 0;
  char last = 0;
  for (char c : format) {
    // Lower-cases ASCII letters so "DD/MM/YYYY" counts too; the check against last collapses runs,
    // so "yyyy-mm-dd" gives y, m, d.
    const char k = static_cast<char>(c | 0x20);
    if ((k == 'd' || k == 'm' || k == 'y') && k != last && n < 3) order.parts[n++] = k;
    if (k == 'd' || k == 'm' || k == 'y') last = k;
  }
  return order;
}

// Reads up to maxDigits decimal digits; false when there is none.
bool ReadNumber(std::string_view& s, int maxDigits, int& value, int* digits = nullptr) {
  int n = 0;
  value = 0;
  // Stops after maxDigits even when more follow: "12345" with 4 reads 1234 and leaves "5" for the
  // caller to refuse.
  while (!s.empty() && s.front() >= '0' && s.front() <= '9' && n < maxDigits) {
    value = value * 10 + (s.front() - '0');
    s.remove_prefix(1);
    ++n;
  }
  if (digits) *digits = n;
  return n > 0;
}

int CurrentYear() {
  int y, m, d;
  DecodeDate(DateTimeToTimeStamp(Now()).Date, y, m, d);
  return y;
}

// A date at the front of s; consumes it.
bool ParseDate(std::string_view& s, int32_t& dayNumber, const TFormatSettings& fs) {
  int values[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int count = 0;
  // Up to three numbers joined by DateSeparator, blanks allowed before each; a single number is no
  // date.
  while (count < 3) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    if (!ReadNumber(s, 4, values[count], &digits[count])) return false;
    ++count;
    if (s.empty() || s.front() != fs.DateSeparator) break;
    s.remove_prefix(1);
  }
  if (count < 2) return false;
  const DateOrder order = OrderOf(fs.ShortDateFormat);
  int day = 0, month = 0, year = CurrentYear();
  int yearDigits = 4;
  // Two numbers are day and month in the format's order: with "dd.mm.yyyy", "5.3" is 5 March of
  // the current year, and yearDigits stays 4 so no pivot applies.
  if (count == 2) {
    // Day and month in the format's order, the current year.
    int k = 0;
    for (char p : order.parts) {
      if (p == 'y') continue;
      (p == 'd' ? day : month) = values[k++];
    }
  } else {
    for (int k = 0; k < 3; ++k) {
      if (order.parts[k] == 'd') day = values[k];
      if (order.parts[k] == 'm') month = values[k];
      if (order.parts[k] == 'y') {
        year = values[k];
        yearDigits = digits[k];
      }
    }
  }
  // A year given with one or two digits lands in (now - 50, now + 50]: with a current year of
  // 2030, "75" becomes 2075 and "81" becomes 1981; a three-digit "024" is taken as year 24.
  if (yearDigits <= 2) {
    // Two-digit years fall within 50 years of the current one.
    const int now = CurrentYear();
    year += now / 100 * 100;
    if (year > now + 50) year -= 100;
    if (year <= now - 50) year += 100;
  }
  // Refuses a month of 13 or 30 February, for instance.
  return TryEncodeDate(year, month, day, dayNumber);
}

// Hours and minutes are required; seconds are optional, and milliseconds may follow only after the
// seconds.
bool ParseTime(std::string_view& s, int32_t& msOfDay, const TFormatSettings& fs) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  int h = 0, n = 0, sec = 0, ms = 0;
  if (!ReadNumber(s, 2, h)) return false;
  if (s.empty() || s.front() != fs.TimeSeparator) return false;
  s.remove_prefix(1);
  if (!ReadNumber(s, 2, n)) return false;
  if (!s.empty() && s.front() == fs.TimeSeparator) {
    s.remove_prefix(1);
    if (!ReadNumber(s, 2, sec)) return false;
    if (!s.empty() && (s.front() == '.' || s.front() == fs.DecimalSeparator)) {
      s.remove_prefix(1);
      int digits = 0;
      // Scaled to three digits: ".5" gives 500, ".05" gives 50.
      if (!ReadNumber(s, 3, ms, &digits)) return false;
      while (digits++ < 3) ms *= 10;
    }
  }
  return TryEncodeTime(h, n, sec, ms, msOfDay);
}

// Pads to width but never cuts: width 2 and 123 give "123".
void AppendPadded(std::string& out, int value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

TFormatSettings TFormatSettings::Default() { return TFormatSettings{}; }

// Built from the locale on the first call only; the reference is mutable, so a change is seen by
// every later caller.
TFormatSettings& FormatSettings() {
  static TFormatSettings settings = TFormatSettings::FromLocale();
  return settings;
}

bool TryStrToInt(std::string_view text, int32_t& value) {
  bool negative;
  uint64_t magnitude;
  if (!ParseInteger(text, 0x7FFFFFFFull, 0x80000000ull, negative, magnitude)) return false;
  // Negated in 64 bits, so a magnitude of 2147483648 yields INT32_MIN without overflow.
  value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
  return true;
}

bool TryStrToInt64(std::string_view text, int64_t& value) {
  bool negative;
  uint64_t magnitude;
  if (!ParseInteger(text, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull, negative, magnitude)) return false;
  // Unsigned negation wraps, so a magnitude of 2^63 becomes INT64_MIN.
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& fs) {
  text = Trim(text);
  if (text.empty()) return false;
  std::string s(text);
  // Only the locale's separator stands for the decimal point: with ',' "1,5" reads 1.5 and "1.5"
  // is refused; with '.' both branches agree.
  for (char& c : s) {
    if (c == fs.DecimalSeparator) c = '.';
    else if (c == '.') return false;  // only the locale's separator counts
  }
  const char* begin = s.c_str();
  // from_chars takes no leading '+', so it is skipped here.
  if (*begin == '+') ++begin;
  double v = 0;
  auto [end, ec] = std::from_chars(begin, s.c_str() + s.size(), v);
  // Trailing text that from_chars did not consume makes the whole text fail.
  if (ec != std::errc() || end != s.c_str() + s.size()) return false;
  value = v;
  return true;
}

bool TryStrToDate(std::string_view text, int32_t& dayNumber, const TFormatSettings& fs) {
  std::string_view s = text;
  int32_t d;
  // Only blanks may follow the date.
  if (!ParseDate(s, d, fs) || !Trim(s).empty()) return false;
  dayNumber = d;
  return true;
}

bool TryStrToTime(std::string_view text, int32_t& msOfDay, const TFormatSettings& fs) {
  std::string_view s = text;
  int32_t t;
  if (!ParseTime(s, t, fs) || !Trim(s).empty()) return false;
  msOfDay = t;
  return true;
}

bool TryStrToDateTime(std::string_view text, TTimeStamp& stamp, const TFormatSettings& fs) {
  std::string_view s = text;
  TTimeStamp result;
  if (!ParseDate(s, result.Date, fs)) return false;
  // The date and the time may also be joined by a "T" (2001-05-03T12:30:00).
  if (s.size() > 1 && (s.front() == 'T' || s.front() == 't') && s[1] >= '0' && s[1] <= '9') s.remove_prefix(1);
  // The time is optional: with only blanks after the date, Time stays 0 (midnight).
  if (!Trim(s).empty() && !ParseTime(s, result.Time, fs)) return false;
  if (!Trim(s).empty()) return false;
  stamp = result;
  return true;
}

std::string FloatToStr(double value, const TFormatSettings& fs) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  // to_chars writes the shortest text that reads back to the same double, such as "0.1"; on
  // failure the text is empty.
  std::string s(buf, ec == std::errc() ? end : buf);
  for (char& c : s)
    if (c == '.') c = fs.DecimalSeparator;
  return s;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

// Letters match in either case and count by runs: "d" unpadded, "dd" two digits, "yy" two-digit
// year, "yyy" or more four; minutes are "n", since "m" is always the month.
std::string FormatDateTimePattern(std::string_view pattern, const TTimeStamp& stamp, const TFormatSettings& fs) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  DecodeDate(stamp.Date, y, mo, d);
  DecodeTime(stamp.Time, h, mi, s, ms);
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    const char k = static_cast<char>(c | 0x20);
    size_t run = 1;
    while (i + run < pattern.size() && (pattern[i + run] | 0x20) == k) ++run;
    // Quoted text is copied without its quotes; an unclosed quote copies the rest of the pattern.
    if (c == '"' || c == '\'') {
      const size_t close = pattern.find(c, i + 1);
      const size_t stop = close == std::string_view::npos ? pattern.size() : close;
      out.append(pattern.substr(i + 1, stop - i - 1));
      i = stop + 1;
      continue;
    }
    switch (k) {
      case 'd': AppendPadded(out, d, run >= 2 ? 2 : 1); break;
      case 'm': AppendPadded(out, mo, run >= 2 ? 2 : 1); break;
      case 'y': if (run <= 2) AppendPadded(out, y % 100, 2); else AppendPadded(out, y, 4); break;
      case 'h': AppendPadded(out, h, run >= 2 ? 2 : 1); break;
      case 'n': AppendPadded(out, mi, run >= 2 ? 2 : 1); break;
      case 's': AppendPadded(out, s, run >= 2 ? 2 : 1); break;
      // "z" or "zz" gives unpadded milliseconds, three or more give three digits.
      case 'z': AppendPadded(out, ms, run >= 3 ? 3 : 1); break;
      case '/': out.append(run, fs.DateSeparator); break;
      case ':': out.append(run, fs.TimeSeparator); break;
      // Anything else is copied as it stands, the whole run.
      default: out.append(pattern.substr(i, run)); break;
    }
    i += run;
  }
  return out;
}

std::string FormatDate(int32_t dayNumber, const TFormatSettings& fs) {
  // With Date 0, DecodeDate yields zeros, so a time pattern's date letters print 0.
  return FormatDateTimePattern(fs.ShortDateFormat, TTimeStamp{0, dayNumber}, fs);
}

std::string FormatTime(int32_t msOfDay, const TFormatSettings& fs) {
  return FormatDateTimePattern(fs.LongTimeFormat, TTimeStamp{msOfDay, 0}, fs);
}

std::string FormatDateTime(const TTimeStamp& stamp, const TFormatSettings& fs) {
  std::string text = FormatDate(stamp.Date, fs);
  // A stamp at exactly midnight prints as the date alone.
  if (stamp.Time != 0) {
    text += ' ';
    text += FormatTime(stamp.Time, fs);
  }
  return text;
}

}  // namespace kerba
