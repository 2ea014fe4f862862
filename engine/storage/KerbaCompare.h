// How values and records compare and sort.
//
// One rule set serves every sort, key search, range test, unique-key check and
// filter comparison of the engine. All comparisons work on the raw slots of
// record images (KerbaRecord.h); only the sign of a result carries meaning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "storage/KerbaField.h"
#include "storage/KerbaRecord.h"

namespace kerba {

class TKerbaCursor;

// Sort options of a dataset's view, a set held in one byte.
enum TKerbaSortOption : uint8_t {
  vsoCaseInsensitive = 1,  // text comparisons of the view sort ignore case
  vsoDescendSort = 2,      // the view is sorted in descending order of every key field
  vsoInsertInOrder = 4,    // a newly posted record moves to its sorted place in the view
};
using TKerbaSortOptions = uint8_t;

// An ordered list of the store's field descriptions; it does not own them.
using KeyFieldList = std::vector<TKerbaField*>;

// Appends, in the order of the ";"-separated names, every field the store knows
// that is not of a BLOB kind; blanks around names are ignored; never fails.
void ResolveFieldList(const TKerbaCursor& store, std::string_view names, KeyFieldList& list);
// The same over a field list.
void ResolveFieldList(const TKerbaFieldList& fields, std::string_view names, KeyFieldList& list);

// Three-way comparison of two zero-terminated texts; an empty text orders first,
// a prefix before the longer text.
int CompareTexts(const char* a, const char* b, bool caseInsensitive);
// The same with the lengths given.
int CompareTexts(const char* a, size_t la, const char* b, size_t lb, bool caseInsensitive);

// Three-way comparison of two slots of the same field.
int CompareFieldValues(const uint8_t* slotA, const uint8_t* slotB, const TKerbaField& field,
                       bool caseInsensitive);

// Compares two record images over the first count fields of keys (all of them
// when count is negative); case-sensitive. A nil image orders before any other.
int CompareKeys(const uint8_t* a, const uint8_t* b, const KeyFieldList& keys, int count = -1);

// Sorts store records in place by the key fields with the engine's quicksort
// (not stable; its order of equal keys is what a sorted save writes and what
// a dataset's view shows). A record in the state rsDeleted or rsDiscarded
// compares equal when it is placed. When prefixes is given, it gets the
// KeyPrefix of every record's first key field in the sorted order, or is left
// empty when the sort did not make them (a case-insensitive sort, a first key
// without prefixes, records that are not live). Defined in KerbaSort.cpp.
void SortByKeys(std::span<TKerbaRecord*> records, const KeyFieldList& keys, bool caseInsensitive,
                bool descending, std::vector<uint64_t>* prefixes = nullptr);

// Whether a field's values have a KeyPrefix.
bool HasKeyPrefix(const TKerbaField& field);
// A number that orders as the field's values do under case-sensitive
// comparison: a smaller number means a smaller value; an equal number means
// an equal value only for the kinds of KeyPrefixIsValue. REQUIRES:
// HasKeyPrefix(field), data not nil.
uint64_t KeyPrefix(const uint8_t* data, const TKerbaField& field);
// Whether equal prefixes of a field of this kind mean equal values.
bool KeyPrefixIsValue(TKerbaFieldKind kind);

// The number that orders as a kind's values do under case-sensitive
// comparison: a 32-bit whole number (a SmallInt widened, a Boolean as 0 for
// true and 1 for false, since true orders first), a 64-bit one or a double;
// None for the kinds that hold texts or bytes.
enum class TOrderNumber : uint8_t { None, Int32, Int64, Double };
TOrderNumber OrderNumberOf(TKerbaFieldKind kind);

}  // namespace kerba
