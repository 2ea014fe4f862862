/*
 * Formats Russian counts. Digits are grouped by threes from five digits on, and the noun form is
 * chosen from the last two digits.
 */
#include "RussianCounts.h"

namespace kavri {

std::string GroupedNumber(int64_t value) {
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? -value : value);
  // Four digits stay together: "1234", as Russian typesetting keeps them.
  if (digits.size() > 4) {
    // Inserting from the right keeps the earlier positions valid: for 12345 a space goes in before
    // index 2, giving "12 345".
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, " ");
  }
  return negative ? "-" + digits : digits;
}

const char* NounForm(int64_t count, const TNounForms& forms) {
  const int64_t n = (count < 0 ? -count : count) % 100;
  if (n >= 11 && n <= 14) return forms.Many;
  switch (n % 10) {
    case 1: return forms.One;
    case 2:
    case 3:
    case 4: return forms.Few;
    default: return forms.Many;
  }
}

std::string CountText(int64_t count, const TNounForms& forms) {
  return GroupedNumber(count) + " " + NounForm(count, forms);
}

}  // namespace kavri
