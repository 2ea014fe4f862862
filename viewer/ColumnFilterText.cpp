/*
 * Turns the text typed in a column's filter box into one condition of the engine's filter
 * language, and joins such conditions with a free expression. ColumnCondition trims the text and
 * splits off a comparison operator. It reads the rest through Constant as a value of the field's
 * kind, or as a LIKE pattern for text fields, and refuses a constant that would read as a field
 * name. CombineFilter joins the non-empty conditions with AND. The texts are in code page 1251;
 * the messages quote them in UTF-8.
 */
#include "ColumnFilterText.h"

#include "FieldJson.h"
#include "platform/Cp1251.h"
#include "platform/FormatSettings.h"

namespace kerbaview {

namespace {

std::string Trimmed(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return std::string(text.substr(begin, end - begin));
}

// Splits an operator off the front of the box's text; empty when none.
std::string TakeOperator(std::string& text) {
  // Two-character operators are tried first, so ">= 5" gives ">=" and "5" rather than ">" and "=
  // 5".
  for (const char* op : {">=", "<=", "<>", ">", "<", "="}) {
    const std::string_view o(op);
    if (text.compare(0, o.size(), o) == 0) {
      text = Trimmed(std::string_view(text).substr(o.size()));
      return std::string(o);
    }
  }
  return {};
}

bool IsTextType(kerba::TFieldType type) {
  return type == kerba::ftString || type == kerba::ftMemo || type == kerba::ftFmtMemo;
}

bool IsIntegerType(kerba::TFieldType type) {
  return type == kerba::ftSmallint || type == kerba::ftInteger || type == kerba::ftWord || type == kerba::ftAutoInc ||
         type == kerba::ftLargeint;
}

std::string Utf8(std::string_view cp1251) { return kerba::Cp1251ToUtf8(cp1251); }

// The value as the engine reads a constant of the field's kind; false with
// the reason when it does not read as one.
bool Constant(const TColumnFilterField& field, const std::string& value, std::string& constant, std::string& error) {
  const std::string named = "«" + Utf8(value) + "» — ";
  const std::string ofField = " (поле «" + Utf8(field.Name) + "»)";
  switch (field.Type) {
    case kerba::ftBoolean: {
      // The yes and no words, TRUE/FALSE and 1/0 are matched after UpperCase, and the result is
      // written as TRUE or FALSE.
      const std::string upper = kerba::UpperCase(value);
      if (upper == kerba::Utf8ToCp1251("ДА") || upper == "TRUE" || upper == "1") {
        constant = "TRUE";
        return true;
      }
      if (upper == kerba::Utf8ToCp1251("НЕТ") || upper == "FALSE" || upper == "0") {
        constant = "FALSE";
        return true;
      }
      error = named + "не «Да» и не «Нет»" + ofField;
      return false;
    }
    case kerba::ftFloat:
    case kerba::ftCurrency: {
      double number = 0;
      // The number is read with the current settings first, then with '.' as the separator. It is
      // written back through FloatToStr and quoted.
      kerba::TFormatSettings iso = kerba::FormatSettings();
      iso.DecimalSeparator = '.';
      if (!kerba::TryStrToFloat(value, number) && !kerba::TryStrToFloat(value, number, iso)) {
        error = named + "не число" + ofField;
        return false;
      }
      constant = QuoteFilterText(kerba::FloatToStr(number));
      return true;
    }
    case kerba::ftDate: {
      int32_t day = 0;
      if (!kerba::TryStrToDate(value, day) && !kerba::tool::ParseDateText(value, day)) {
        error = named + "не дата" + ofField;
        return false;
      }
      constant = QuoteFilterText(kerba::FormatDate(day));
      return true;
    }
    case kerba::ftTime: {
      int32_t ms = 0;
      if (!kerba::TryStrToTime(value, ms) && !kerba::tool::ParseTimeText(value, ms)) {
        error = named + "не время" + ofField;
        return false;
      }
      constant = QuoteFilterText(kerba::FormatTime(ms));
      return true;
    }
    case kerba::ftDateTime: {
      kerba::TTimeStamp stamp;
      double msecs = 0;
      // Here the tool's parser is tried before the engine's, the reverse of the date and time
      // cases.
      if (kerba::tool::ParseDateTimeText(value, msecs)) {
        stamp = kerba::MSecsToTimeStamp(msecs);
      } else if (!kerba::TryStrToDateTime(value, stamp)) {
        error = named + "не дата и время" + ofField;
        return false;
      }
      constant = QuoteFilterText(kerba::FormatDateTime(stamp));
      return true;
    }
    default:
      if (IsIntegerType(field.Type)) {
        int64_t number = 0;
        if (!kerba::TryStrToInt64(value, number)) {
          error = named + "не целое число" + ofField;
          return false;
        }
        // A number token is never taken for a field.
        constant = kerba::IntToStr(number);
        return true;
      }
      // Any other kind is compared with the value as quoted text.
      constant = QuoteFilterText(value);
      return true;
  }
}

bool NamesAField(const std::string& constant, const std::vector<std::string>& tableFields) {
  if (constant.empty() || constant.front() != '\'') return false;
  // The constant's text, without its quotes and with its doubled quotes single.
  std::string text;
  // Unquoting skips the second quote of each pair, so 'O''Neil' gives O'Neil. The result is
  // matched against the names through UpperCase.
  for (size_t i = 1; i + 1 < constant.size(); ++i) {
    text += constant[i];
    if (constant[i] == '\'') ++i;
  }
  const std::string upper = kerba::UpperCase(text);
  for (const std::string& name : tableFields)
    if (kerba::UpperCase(name) == upper) return true;
  return false;
}

}  // namespace

// Inner quotes are doubled: O'Neil becomes 'O''Neil'.
std::string QuoteFilterText(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  quoted += '\'';
  return quoted;
}

bool ColumnCondition(const TColumnFilterField& field, std::string_view boxText,
                     const std::vector<std::string>& tableFields, std::string& condition, std::string& error) {
  condition.clear();
  error.clear();
  std::string value = Trimmed(boxText);
  // An empty box gives no condition and no error.
  if (value.empty()) return true;
  if (field.Type == kerba::ftBlob || field.Type == kerba::ftGraphic) {
    error = "По полю «" + Utf8(field.Name) + "» отбирать нельзя: в нём картинки и двоичные данные";
    return false;
  }
  const std::string name = QuoteFilterText(field.Name);
  const std::string op = TakeOperator(value);
  // An = or <> with nothing after it compares with NULL; any other bare operator is an error.
  if (value.empty()) {
    if (op == "=" || op == "<>") {
      // The empty value: no text, zero, no date.
      condition = name + " " + op + " NULL";
      return true;
    }
    error = "После «" + op + "» нет значения (поле «" + Utf8(field.Name) + "»)";
    return false;
  }
  std::string constant;
  // Without an operator, a text field matches a substring: abc becomes LIKE '%abc%'. A value
  // holding * or ? is used as the pattern as typed.
  if (op.empty() && IsTextType(field.Type)) {
    const bool pattern = value.find_first_of("*?") != std::string::npos;
    constant = QuoteFilterText(pattern ? value : "%" + value + "%");
  } else if (!Constant(field, value, constant, error)) {
    return false;
  }
  // A box holding "=Price" on a String field, in a table with a field PRICE, gives 'Price' and is
  // refused.
  if (NamesAField(constant, tableFields)) {
    error = "Значение «" + Utf8(value) + "» совпадает с именем поля, фильтр сравнил бы с этим полем";
    return false;
  }
  // The box ">= 5" on an Integer field N gives 'N' >= 5.
  condition = name + " " + (op.empty() ? (IsTextType(field.Type) ? std::string("LIKE") : std::string("=")) : op) + " " +
              constant;
  return true;
}

std::string CombineFilter(const std::vector<std::string>& conditions, std::string_view expression) {
  std::string text;
  for (const std::string& condition : conditions) {
    // Empty conditions are skipped, and the trimmed expression comes last: {"a", "", "b"} with " c
    // " gives "a AND b AND c".
    if (condition.empty()) continue;
    if (!text.empty()) text += " AND ";
    text += condition;
  }
  const std::string rest = Trimmed(expression);
  if (!rest.empty()) {
    if (!text.empty()) text += " AND ";
    text += rest;
  }
  return text;
}

}  // namespace kerbaview
