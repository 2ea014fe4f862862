// The engine filter text of the per-column filter boxes above the grid.
//
// A box holds a value, optionally after an operator: "=", "<>", ">", "<",
// ">=", "<=". Without an operator a text field keeps the records whose text
// contains the value (a value with "*" or "?" is a pattern of its own), any
// other field those equal to it. "=" alone keeps the empty values, "<>"
// alone the others. A value must read as its field's kind: numbers and dates
// in the user's format settings or in ISO form ("2005-01-31"), Booleans as
// Да/Нет (or True/False, 1/0).
//
// The text is built, never pasted together from what was typed: field names
// and constants are quoted with their quotes doubled, numbers written anew,
// dates in the form the engine reads; the box's conditions go before the
// expression box's text, so that nothing typed in the expression box (an
// open quote) can swallow them. All texts are in the table's code page (1251);
// the error texts are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/DbTypes.h"

namespace kerbaview {

struct TColumnFilterField {
  std::string Name;  // code page 1251
  kerba::TFieldType Type = kerba::ftString;
};

// The condition of one box (empty for an empty box). False, with the reason
// in error, when the box cannot be a condition. tableFields are the names of
// every field of the table: a quoted constant that equals one of them would
// be read as that field, and is refused.
bool ColumnCondition(const TColumnFilterField& field, std::string_view boxText,
                     const std::vector<std::string>& tableFields, std::string& condition, std::string& error);

// The filter text of the boxes' conditions and the expression box's text,
// joined by AND; empty parts are left out.
std::string CombineFilter(const std::vector<std::string>& conditions, std::string_view expression);

// A text as a quoted text of the filter language.
std::string QuoteFilterText(std::string_view text);

}  // namespace kerbaview
