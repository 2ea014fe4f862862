#include "WindowsPatterns.h"

#include <string>

namespace kerba {
namespace {

// Reads the run of the letter at the front of pattern; its length.
size_t RunLength(std::string_view pattern) {
  size_t n = 1;
  while (n < pattern.size() && pattern[n] == pattern[0]) ++n;
  return n;
}

// Translates pattern letter runs with letterFor (which returns the notation's
// text for a letter and its run length, or nullptr when there is none); any
// other character is the separator, written as separatorMark.
template <typename LetterFor>
bool Translate(std::string_view pattern, char separatorMark, LetterFor letterFor, std::string& out, char& separator) {
  out.clear();
  separator = 0;
  while (!pattern.empty()) {
    const char c = pattern.front();
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      const size_t run = RunLength(pattern);
      const char* text = letterFor(c, run);
      if (text == nullptr) return false;
      out += text;
      pattern.remove_prefix(run);
      continue;
    }
    if (c == '\'' || c == '"') return false;
    if (separator == 0) separator = c;
    out += separatorMark;
    pattern.remove_prefix(1);
  }
  return separator != 0;
}

}  // namespace

bool ReadWindowsDatePattern(std::string_view pattern, TFormatSettings& fs) {
  std::string out;
  char separator;
  const bool ok = Translate(pattern, '/', [](char c, size_t run) -> const char* {
    switch (c) {
      case 'd': return run == 1 ? "d" : run == 2 ? "dd" : nullptr;
      case 'M': return run == 1 ? "m" : run == 2 ? "mm" : nullptr;
      case 'y': return run <= 2 ? "yy" : "yyyy";
      default: return nullptr;
    }
  }, out, separator);
  if (!ok || out.find('d') == std::string::npos || out.find('m') == std::string::npos) return false;
  fs.ShortDateFormat = out;
  fs.DateSeparator = separator;
  return true;
}

bool ReadWindowsTimePattern(std::string_view pattern, TFormatSettings& fs) {
  std::string out;
  char separator;
  const bool ok = Translate(pattern, ':', [](char c, size_t run) -> const char* {
    switch (c) {
      case 'H': return run == 1 ? "h" : run == 2 ? "hh" : nullptr;
      case 'm': return run == 1 ? "n" : run == 2 ? "nn" : nullptr;
      case 's': return run == 1 ? "s" : run == 2 ? "ss" : nullptr;
      default: return nullptr;  // "h" and "t": the 12-hour clock
    }
  }, out, separator);
  if (!ok) return false;
  fs.LongTimeFormat = out;
  fs.TimeSeparator = separator;
  return true;
}

}  // namespace kerba
