// Field kinds and field descriptions: the vocabulary every part of the engine
// uses to hold values.
//
// A record's data is one block of RecordSize bytes with one fixed-width slot per
// field, in field order, without padding. The kinds, their slot widths, their
// one-letter codes in table files and their host framework types are fixed here.
//
// On a 64-bit build the pointer part of the String and BLOB-kind slots is
// pointer-sized: a String slot is one pointer, a BLOB-kind slot a pointer
// followed by a 32-bit length. Everything else about the layout is as in the
// table files, which hold values and never pointers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kerba {

enum class TKerbaFieldKind : uint8_t {
  Unknown = 0,
  SmallInt = 1,
  Integer = 2,
  Int64 = 3,
  Boolean = 4,
  Double = 5,
  Currency = 6,
  Date = 7,
  Time = 8,
  DateTime = 9,
  AutoInc = 10,
  SmallStr = 11,
  String = 12,
  BLOB = 13,
  Memo = 14,
  FmtMemo = 15,
  Graphic = 16,
};

// Slot sizes of the kinds whose value lives in an owned block.
constexpr uint16_t kPointerSlotSize = sizeof(void*);
constexpr uint16_t kStringSlotWidth = kPointerSlotSize;
constexpr uint16_t kBlobSlotWidth = kPointerSlotSize + sizeof(int32_t);
// Offset of the 32-bit length inside a BLOB-kind slot.
constexpr uint16_t kBlobLengthOffset = kPointerSlotSize;

// The largest size a SmallStr can declare (one base-36 digit).
constexpr int kMaxSmallStrSize = 35;
// The largest SmallStr size a table file can declare: its code is one
// character, read as its code minus 55 beyond "9" (so "\xFF" gives 200).
constexpr int kMaxDeclaredSmallStrSize = 200;
// Longest String value a table file may hold.
constexpr int32_t kMaxStringLength = 8191;
// Longest BLOB-kind value a table file may hold.
constexpr int32_t kMaxBlobLength = 0x3FFFFFFF;

// The host dataset framework's field types, as far as the engine maps them.
// The dataset layer translates them to its own field classes.
enum class TKerbaHostFieldType : uint8_t {
  Unknown,
  String,
  Smallint,
  Word,
  Integer,
  Largeint,
  Boolean,
  Float,
  Currency,
  Date,
  Time,
  DateTime,
  AutoInc,
  Blob,
  Memo,
  FmtMemo,
  Graphic,
  Other,  // any type the engine cannot store
};

// The description of one field of a table.
struct TKerbaField {
  std::string Name;
  std::string Qualifier = "XXX";  // kept and written back unchanged
  uint16_t Width = 0;             // slot width in bytes
  int16_t Size = 0;               // SmallStr: max length; String: declared length; else 0
  int32_t Offset = 0;             // offset of the slot inside the record data
  TKerbaFieldKind Kind = TKerbaFieldKind::Unknown;
  uint8_t Alignment = 0;          // 0 left, 1 right, 2 centre
  std::string DefaultText;        // default value text for new records
  std::string ExtraText;          // kept and written back unchanged
};

// The fields of a table in field order. The owner keeps each description at a
// stable address, so key field lists and the AutoInc field may point at them.
using TKerbaFieldList = std::vector<std::unique_ptr<TKerbaField>>;

// Kinds 12 to 16 keep their value in an owned block; 13 to 16 are the BLOB kinds.
inline bool IsBlobKind(TKerbaFieldKind kind) {
  return kind >= TKerbaFieldKind::BLOB && kind <= TKerbaFieldKind::Graphic;
}
inline bool HasOwnedBlock(TKerbaFieldKind kind) {
  return kind >= TKerbaFieldKind::String && kind <= TKerbaFieldKind::Graphic;
}

// The slot width of a kind; for a SmallStr it is size + 1. Unknown gives 0.
uint16_t KindWidth(TKerbaFieldKind kind, int size);
// 1 (right) for the numeric kinds, 0 for the others, as a table read sets it.
uint8_t KindAlignment(TKerbaFieldKind kind);
// The engine's own name of the kind ("SmallInt", "String", ...).
const char* KindName(TKerbaFieldKind kind);
// The kind of an engine kind name, compared exactly; Unknown when none fits.
TKerbaFieldKind KindFromName(std::string_view name);

// Host field type to kind: String above 35 characters is a String, else a SmallStr.
TKerbaFieldKind KindFromFieldType(TKerbaHostFieldType type, int size);
// Kind to host field type; both string kinds give String (the size tells them apart).
TKerbaHostFieldType FieldTypeFromKind(TKerbaFieldKind kind);
// The kind's letter in a field description; a SmallStr gives the base-36 digit of size.
char KindLetter(TKerbaFieldKind kind, int size);

// The kind a field description's code stands for: one of the kind letters, or
// else the base-36 digit of a SmallStr (any other character counts as one).
TKerbaFieldKind KindFromCode(char code);

// A copy of text with every space replaced by ch (field names are written with "_").
std::string ReplaceSpaces(std::string_view text, char ch);

// Sets Offset of every field and returns the sum of the widths (the RecordSize).
int32_t LayoutFields(TKerbaFieldList& fields);

}  // namespace kerba
