/*
 * Maps between field kinds, their slot widths and alignments, their engine names, their one-letter
 * codes in field descriptions and the host framework's field types, and lays out a record's slots.
 * Every mapping is a plain switch or table lookup and keeps no state. The name table is indexed by
 * the kind's numeric value, so its order must follow the enum. KindLetter and KindFromCode are the
 * writing and reading sides of a description's code.
 */
#include "storage/KerbaField.h"

#include <array>

namespace kerba {

namespace {

using K = TKerbaFieldKind;
using H = TKerbaHostFieldType;

// Position i holds the name of the kind whose value is i; KindName and KindFromName both depend on
// that order.
constexpr std::array<const char*, 17> kKindNames = {
    "Unknown", "SmallInt", "Integer", "Int64",    "Boolean", "Double", "Currency", "Date",    "Time",
    "DateTime", "AutoInc", "SmallStr", "String", "BLOB",    "Memo",   "FmtMemo",  "Graphic"};

}  // namespace

// Fixed widths per kind; a SmallStr of size 20 takes 21 bytes. Unknown, and any value outside the
// enum, gives 0.
uint16_t KindWidth(TKerbaFieldKind kind, int size) {
  switch (kind) {
    case K::SmallInt:
    case K::Boolean:
      return 2;
    case K::Integer:
    case K::Date:
    case K::Time:
    case K::AutoInc:
      return 4;
    case K::Int64:
    case K::Double:
    case K::Currency:
    case K::DateTime:
      return 8;
    case K::SmallStr:
      return static_cast<uint16_t>(size + 1);
    case K::String:
      return kStringSlotWidth;
    case K::BLOB:
    case K::Memo:
    case K::FmtMemo:
    case K::Graphic:
      return kBlobSlotWidth;
    case K::Unknown:
      break;
  }
  return 0;
}

// Currency and AutoInc count as numeric here; Boolean and the date and time kinds stay
// left-aligned.
uint8_t KindAlignment(TKerbaFieldKind kind) {
  switch (kind) {
    case K::SmallInt:
    case K::Integer:
    case K::Int64:
    case K::Double:
    case K::Currency:
    case K::AutoInc:
      return 1;
    default:
      return 0;
  }
}

const char* KindName(TKerbaFieldKind kind) {
  auto index = static_cast<size_t>(kind);
  // A value above 16 falls back to "Unknown" instead of reading past the table.
  return index < kKindNames.size() ? kKindNames[index] : "Unknown";
}

TKerbaFieldKind KindFromName(std::string_view name) {
  // Case-sensitive: "integer" matches nothing and gives Unknown.
  for (size_t i = 0; i < kKindNames.size(); ++i) {
    if (name == kKindNames[i]) return static_cast<TKerbaFieldKind>(i);
  }
  return K::Unknown;
}

TKerbaFieldKind KindFromFieldType(TKerbaHostFieldType type, int size) {
  switch (type) {
    case H::String:
      // The split is at 35: size 35 gives SmallStr, 36 gives String.
      return size > kMaxSmallStrSize ? K::String : K::SmallStr;
    case H::Smallint:
    // Word has no kind of its own, so FieldTypeFromKind gives it back as Smallint.
    case H::Word:
      return K::SmallInt;
    case H::Integer:
      return K::Integer;
    case H::Largeint:
      return K::Int64;
    case H::Boolean:
      return K::Boolean;
    case H::Float:
      return K::Double;
    case H::Currency:
      return K::Currency;
    case H::Date:
      return K::Date;
    case H::Time:
      return K::Time;
    case H::DateTime:
      return K::DateTime;
    case H::AutoInc:
      return K::AutoInc;
    case H::Blob:
      return K::BLOB;
    case H::Memo:
      return K::Memo;
    case H::FmtMemo:
      return K::FmtMemo;
    case H::Graphic:
      return K::Graphic;
    case H::Unknown:
    case H::Other:
      break;
  }
  return K::Unknown;
}

TKerbaHostFieldType FieldTypeFromKind(TKerbaFieldKind kind) {
  switch (kind) {
    case K::SmallInt:
      return H::Smallint;
    case K::Integer:
      return H::Integer;
    case K::Int64:
      return H::Largeint;
    case K::Boolean:
      return H::Boolean;
    case K::Double:
      return H::Float;
    case K::Currency:
      return H::Currency;
    case K::Date:
      return H::Date;
    case K::Time:
      return H::Time;
    case K::DateTime:
      return H::DateTime;
    case K::AutoInc:
      return H::AutoInc;
    case K::SmallStr:
    case K::String:
      return H::String;
    case K::BLOB:
      return H::Blob;
    case K::Memo:
      return H::Memo;
    case K::FmtMemo:
      return H::FmtMemo;
    case K::Graphic:
      return H::Graphic;
    case K::Unknown:
      break;
  }
  return H::Unknown;
}

// A SmallStr of size 7 gives '7'; size 10 gives 10 + 55 = 65, 'A'; size 35 gives 'Z'. String and
// Unknown both give 's', which KindFromCode reads back as String.
char KindLetter(TKerbaFieldKind kind, int size) {
  switch (kind) {
    case K::SmallInt:
      return 'l';
    case K::Integer:
      return 'i';
    case K::Int64:
      return 'e';
    case K::Boolean:
      return 'b';
    case K::Double:
      return 'f';
    case K::Currency:
      return 'c';
    case K::Date:
      return 'd';
    case K::Time:
      return 'v';
    case K::DateTime:
      return 't';
    case K::AutoInc:
      return 'a';
    case K::SmallStr:
      // Base-36 digit: sizes above 9 take the capitals from "A".
      return static_cast<char>(size > 9 ? size + 55 : size + '0');
    case K::BLOB:
      return 'o';
    case K::Memo:
      return 'm';
    case K::FmtMemo:
      return 'r';
    case K::Graphic:
      return 'g';
    case K::String:
    case K::Unknown:
      break;
  }
  return 's';
}

// The kind letters are all lowercase, so they never clash with the digits and capitals a SmallStr
// code uses; the size itself is not decoded here.
TKerbaFieldKind KindFromCode(char code) {
  switch (code) {
    case 'a': return TKerbaFieldKind::AutoInc;
    case 'b': return TKerbaFieldKind::Boolean;
    case 'c': return TKerbaFieldKind::Currency;
    case 'd': return TKerbaFieldKind::Date;
    case 'e': return TKerbaFieldKind::Int64;
    case 'f': return TKerbaFieldKind::Double;
    case 'g': return TKerbaFieldKind::Graphic;
    case 'i': return TKerbaFieldKind::Integer;
    case 'l': return TKerbaFieldKind::SmallInt;
    case 'm': return TKerbaFieldKind::Memo;
    case 'o': return TKerbaFieldKind::BLOB;
    case 'r': return TKerbaFieldKind::FmtMemo;
    case 's': return TKerbaFieldKind::String;
    case 't': return TKerbaFieldKind::DateTime;
    case 'v': return TKerbaFieldKind::Time;
    default: return TKerbaFieldKind::SmallStr;
  }
}

// Only the space character is replaced; tabs and other blanks stay.
std::string ReplaceSpaces(std::string_view text, char ch) {
  std::string result(text);
  for (char& c : result) {
    if (c == ' ') c = ch;
  }
  return result;
}

// Each field's Width must already be set. Slots follow one another without padding: widths 4, 21
// and 8 give offsets 0, 4 and 25 and a result of 33.
int32_t LayoutFields(TKerbaFieldList& fields) {
  int32_t offset = 0;
  for (auto& field : fields) {
    field->Offset = offset;
    offset += field->Width;
  }
  return offset;
}

}  // namespace kerba
