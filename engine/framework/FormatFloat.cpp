/*
 * Turns a double into display text after a FormatFloat pattern. SplitSections cuts the pattern at
 * unquoted semicolons, ParseSection reads one section into literal prefix and suffix plus digit
 * counts, and RoundedFixed renders the magnitude to a fixed number of decimals. FormatFloat first
 * rounds with the positive section to decide whether the value shows as zero, then switches to the
 * zero or negative section when one is given. It then trims optional decimals, pads or drops
 * integer digits, groups thousands and joins sign, prefix, number and suffix.
 */
#include "FormatFloat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kerba {

namespace {

// One section of a pattern taken apart: literal text around the number and the
// shape of the number itself.
struct Section {
  std::string prefix, suffix;
  int minIntDigits = 0;      // "0" placeholders before the decimal point
  int minDecimals = 0;       // up to the last "0" after the point
  int maxDecimals = 0;       // all placeholders after the point
  bool thousands = false;
  bool hasNumber = false;
};

// Quote characters stay in the section text so that ParseSection can still see the literals; a ';'
// inside quotes does not split. For example, "0.00;(0.00)" gives two sections, and an empty
// pattern gives one empty section.
std::vector<std::string> SplitSections(std::string_view pattern) {
  std::vector<std::string> sections(1);
  char quote = 0;
  for (char c : pattern) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

// Example: "#,##0.00 'kg'" gives thousands on, minIntDigits 1, minDecimals and maxDecimals 2, and
// suffix " kg". Text before the first placeholder becomes the prefix.
Section ParseSection(std::string_view text) {
  Section s;
  bool afterPoint = false;
  bool numberDone = false;  // literal text after the number: the rest is suffix
  int decimalsSeen = 0;
  auto literal = [&](std::string_view piece) {
    if (s.hasNumber) {
      s.suffix.append(piece);
      numberDone = true;
    } else {
      s.prefix.append(piece);
    }
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // An unclosed quote takes the rest of the section as literal text.
    if (c == '"' || c == '\'') {
      const size_t close = text.find(c, i + 1);
      const size_t stop = close == std::string_view::npos ? text.size() : close;
      literal(text.substr(i + 1, stop - i - 1));
      i = stop;
      continue;
    }
    if (!numberDone) {
      if (c == '0' || c == '#') {
        s.hasNumber = true;
        if (afterPoint) {
          s.maxDecimals = ++decimalsSeen;
          if (c == '0') s.minDecimals = decimalsSeen;
        } else if (c == '0') {
          ++s.minIntDigits;
        }
        continue;
      }
      // A second '.' is not taken here and falls through to literal text, becoming suffix and
      // ending the number.
      if (c == '.' && !afterPoint) {
        afterPoint = true;
        s.hasNumber = true;
        continue;
      }
      if (c == ',') {
        if (!afterPoint) s.thousands = true;
        continue;
      }
    }
    // Once any literal follows the number, numberDone makes every later character, placeholders
    // included, part of the suffix.
    literal(std::string_view(&text[i], 1));
  }
  return s;
}

// Inserts the separator wherever a multiple of three digits remains to the right, so "1234567"
// becomes "1,234,567".
std::string GroupThousands(const std::string& digits, char separator) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    out += digits[i];
    const size_t left = n - i - 1;
    if (left > 0 && left % 3 == 0) out += separator;
  }
  return out;
}

// The magnitude with exactly `decimals` decimals, rounded half away from zero on
// its 17 significant decimal digits, as the framework rounds display values.
std::string RoundedFixed(double magnitude, int decimals) {
  char buf[64];
  // "%.16e" yields one digit, a point, 16 digits and an exponent, so digits holds 17 significant
  // digits with the point removed.
  std::snprintf(buf, sizeof buf, "%.16e", magnitude);
  std::string digits(1, buf[0]);
  digits.append(buf + 2, 16);
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  const int point = exponent + 1;  // digits before the decimal point
  std::string intPart, fraction;
  // Example: 9.96 prints as 9.9600000000000009e+00, so point is 1, intPart is "9" and fraction is
  // "9600000000000009". At decimals 1 the next digit '6' rounds up, the '9' carries into intPart,
  // and '1' is prepended, giving "10.0".
  if (point <= 0) {
    intPart = "0";
    fraction = std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (point >= static_cast<int>(digits.size())) {
    intPart = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    intPart = digits.substr(0, static_cast<size_t>(point));
    fraction = digits.substr(static_cast<size_t>(point));
  }
  if (static_cast<int>(fraction.size()) > decimals) {
    const bool up = fraction[static_cast<size_t>(decimals)] >= '5';
    fraction.resize(static_cast<size_t>(decimals));
    // Example: 2.5 at decimals 0 leaves an empty fraction, so i starts at -1 and the carry goes
    // straight to intPart, giving "3".
    if (up) {
      int i = decimals - 1;
      for (; i >= 0; --i) {
        if (fraction[static_cast<size_t>(i)] != '9') {
          ++fraction[static_cast<size_t>(i)];
          break;
        }
        fraction[static_cast<size_t>(i)] = '0';
      }
      if (i < 0) {
        int j = static_cast<int>(intPart.size()) - 1;
        for (; j >= 0; --j) {
          if (intPart[static_cast<size_t>(j)] != '9') {
            ++intPart[static_cast<size_t>(j)];
            break;
          }
          intPart[static_cast<size_t>(j)] = '0';
        }
        if (j < 0) intPart.insert(0, 1, '1');
      }
    }
  } else {
    // Fewer digits than requested (large magnitudes) are padded with zeros.
    fraction.append(static_cast<size_t>(decimals) - fraction.size(), '0');
  }
  const size_t first = intPart.find_first_not_of('0');
  intPart = first == std::string::npos ? "0" : intPart.substr(first);
  return decimals > 0 ? intPart + "." + fraction : intPart;
}

}  // namespace

std::string FormatFloat(std::string_view pattern, double value, const TFormatSettings& fs) {
  // NaN and infinities skip the pattern entirely.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  const std::vector<std::string> sections = SplitSections(pattern);
  Section section = ParseSection(sections[0]);
  // A first section with no digit placeholders is the whole output for every finite value.
  if (!section.hasNumber) return section.prefix;

  const bool negative = value < 0;
  double magnitude = std::fabs(value);
  std::string text = RoundedFixed(magnitude, section.maxDecimals);
  // The zero test uses the first section's decimals. For example, -0.004 under
  // "0.00;(0.00);'zero'" rounds to "0.00", picks the third section and returns "zero" through the
  // prefix check below.
  const bool isZero = text.find_first_not_of("0.") == std::string::npos;

  bool sign = negative && !isZero;
  if (isZero && sections.size() >= 3 && !sections[2].empty()) {
    section = ParseSection(sections[2]);
    sign = false;
  } else if (sign && sections.size() >= 2 && !sections[1].empty()) {
    section = ParseSection(sections[1]);
    sign = false;
  }
  if (!section.hasNumber) return section.prefix;
  text = RoundedFixed(magnitude, section.maxDecimals);

  const size_t point = text.find('.');
  std::string intPart = text.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  // Drops trailing zeros beyond the "0" placeholders, so 1.5 under "#.##" keeps only "5".
  while (static_cast<int>(fraction.size()) > section.minDecimals && !fraction.empty() && fraction.back() == '0')
    fraction.pop_back();
  // With no integer "0" placeholders a zero integer part vanishes, so 0.5 under "#.##" starts with
  // the separator, and 0 gives an empty text.
  if (intPart == "0" && section.minIntDigits == 0) intPart.clear();
  while (static_cast<int>(intPart.size()) < section.minIntDigits) intPart.insert(0, 1, '0');
  if (section.thousands) intPart = GroupThousands(intPart, fs.ThousandSeparator);

  std::string out = sign ? "-" : "";
  out += section.prefix;
  out += intPart;
  if (!fraction.empty()) {
    out += fs.DecimalSeparator;
    out += fraction;
  }
  out += section.suffix;
  return out;
}

}  // namespace kerba
