// CSV text of a table's values, as spreadsheets read it: one line per
// record, the fields separated by the chosen character (";" for a Russian
// Excel, whose list separator it is), a field quoted when it holds the
// separator, a quote, a line break or blanks at an end, quotes inside doubled,
// lines ended by CR LF. The values come in the table's code page (1251) and
// go out in 1251 or in UTF-8; a UTF-8 file begins with the byte order mark,
// by which Excel knows it is UTF-8 at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kerbaview {

enum class TCsvEncoding { ceUtf8, ceCp1251 };

struct TCsvOptions {
  char Separator = ';';
  TCsvEncoding Encoding = TCsvEncoding::ceUtf8;
  bool Header = true;  // a first line with the field names
};

// What a file starts with: the UTF-8 byte order mark, or nothing.
std::string CsvPrologue(const TCsvOptions& options);

// Appends one line of values (code page 1251), converted to the options'
// encoding, with its CR LF.
void AppendCsvLine(std::string& out, const std::vector<std::string>& values, const TCsvOptions& options);

// Whether a value must be quoted to read back as itself.
bool CsvNeedsQuotes(std::string_view value, char separator);

}  // namespace kerbaview
