/*
 * Maps field types to their display names and picks out the types whose values go through BLOB
 * streams.
 */
#include "DbTypes.h"

namespace kerba {

const char* FieldTypeName(TFieldType type) {
  static const char* const kNames[] = {
      "Unknown", "String", "SmallInt", "Integer", "Word", "Boolean", "Float", "Currency", "BCD",
      "Date", "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic",
      "FmtMemo", "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString",
      "Largeint",
  };
  // The table is indexed by the enum's ordinal, so its 26 names must stay in the enumerators'
  // order; an ordinal past the table, as from a cast, gives "Unknown".
  const unsigned i = type;
  return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "Unknown";
}

bool IsBlobType(TFieldType type) {
  switch (type) {
    // Memo kinds count as BLOB types as well as the binary ones.
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
      return true;
    default:
      return false;
  }
}

}  // namespace kerba
