/*
 * Builds CSV lines for export: CsvPrologue gives what precedes the first line, and AppendCsvLine
 * quotes each value as CsvNeedsQuotes decides, then converts the finished line to the chosen
 * encoding.
 */
#include "CsvText.h"

#include "platform/Cp1251.h"

namespace kerbaview {

std::string CsvPrologue(const TCsvOptions& options) {
  return options.Encoding == TCsvEncoding::ceUtf8 ? std::string("\xEF\xBB\xBF") : std::string();
}

bool CsvNeedsQuotes(std::string_view value, char separator) {
  // An empty value is never quoted, so it reads back as an empty field.
  if (value.empty()) return false;
  // Blanks at an end are dropped by some readers unless quoted.
  if (value.front() == ' ' || value.back() == ' ' || value.front() == '\t' || value.back() == '\t') return true;
  return value.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string_view::npos;
}

void AppendCsvLine(std::string& out, const std::vector<std::string>& values, const TCsvOptions& options) {
  std::string line;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) line += options.Separator;
    const std::string& value = values[i];
    if (!CsvNeedsQuotes(value, options.Separator)) {
      line += value;
      continue;
    }
    line += '"';
    for (char c : value) {
      // Each quote inside the value is doubled, so a"b is written as "a""b".
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  line += "\r\n";
  out += options.Encoding == TCsvEncoding::ceUtf8 ? kerba::Cp1251ToUtf8(line) : line;
}

}  // namespace kerbaview
