#include "DumpForms.h"

#include "ToolError.h"
#include "platform/Cp1251.h"
#include "query/KerbaCondition.h"
#include "query/KerbaParser.h"
#include "query/KerbaQueryErrors.h"

namespace kerba::tool {

namespace {

using K = TKerbaFieldKind;

// Whether text reads as a value of the kind, and the form it must have.
bool ReadsAs(K kind, const std::string& text, const char*& form) {
  int32_t i32 = 0;
  int64_t i64 = 0;
  double d = 0;
  TTimeStamp stamp;
  switch (kind) {
    case K::SmallInt:
    case K::Integer:
    case K::AutoInc:
      form = "a whole number";
      return TryStrToInt(text, i32);
    case K::Int64:
      form = "a whole number";
      return TryStrToInt64(text, i64);
    case K::Double:
    case K::Currency:
      form = "a number with \".\" as the decimal separator";
      return TryStrToFloat(text, d);
    case K::Date:
      form = "a date \"YYYY-MM-DD\"";
      return TryStrToDate(text, i32);
    case K::Time:
      form = "a time \"HH:MM:SS.mmm\"";
      return TryStrToTime(text, i32);
    case K::DateTime:
      form = "a date and time \"YYYY-MM-DDTHH:MM:SS.mmm\"";
      return TryStrToDateTime(text, stamp);
    default:
      return true;  // texts, booleans and BLOB kinds take any text
  }
}

}  // namespace

TDumpFormsScope::TDumpFormsScope() : saved_(FormatSettings()) {
  TFormatSettings& fs = FormatSettings();
  fs.DecimalSeparator = '.';
  fs.DateSeparator = '-';
  fs.TimeSeparator = ':';
  fs.ShortDateFormat = "yyyy/mm/dd";
  fs.LongTimeFormat = "hh:nn:ss.zzz";
}

TDumpFormsScope::~TDumpFormsScope() { FormatSettings() = saved_; }

void CheckFilterConstants(const std::string& filter, const TKerbaCursor& store) {
  TKerbaCFieldList conditions;
  try {
    TKerbaParser parser;
    parser.Tokenize(filter);
    parser.BuildConditions(conditions, 0);
  } catch (const EKerbaQueryError&) {
    return;  // the engine says why when the filter is set
  }
  for (const auto& condition : conditions) {
    if (condition->Operator == opLike || condition->Operator == opAny) continue;
    if (condition->RightKind != tkText && condition->RightKind != tkNumber) continue;
    const std::string& text = condition->RightOperand;
    // An empty text is the empty value; a quoted text that names a field is that field.
    if (text.empty() || store.FindField(text) != nullptr) continue;
    const TKerbaField* field = store.FindField(condition->LeftName);
    if (field == nullptr) continue;
    const char* form = "";
    if (!ReadsAs(field->Kind, text, form))
      throw TToolError("--filter: '" + Cp1251ToUtf8(text) + "' is not " + form + " for the field " +
                       Cp1251ToUtf8(field->Name));
  }
}

}  // namespace kerba::tool
