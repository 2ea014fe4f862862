// TKerbaCField: one comparison of a filter, and the test of store records
// against a chain of them.
//
// The condition builder (KerbaParser.h) makes one condition per comparison of
// a filter text; the conditions of one filter are joined by AND. Before
// records are tested, PrepareConditions checks the conditions against the
// fields of the store they are tested on and compiles what each needs (the
// field descriptions, the constant as a value of the left field's kind, the
// LIKE mask), so that testing a record builds no text and allocates nothing
// for the text kinds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FormatSettings.h"
#include "query/KerbaMask.h"
#include "storage/KerbaField.h"

namespace kerba {

class TKerbaCursor;

// The kinds of tokens of the filter scanner, with the codes conditions keep.
enum TKerbaTokenKind : uint8_t {
  tkNone = 0,
  tkIdentifier = 1,
  tkText = 2,  // quoted text, without its quotes
  tkComma = 3,
  tkDot = 4,
  tkKeyword = 5,
  tkNumber = 6,
  tkStar = 7,
  tkArithmetic = 8,
  tkLogical = 9,
  tkComparison = 10,
  tkOpenParen = 11,
  tkCloseParen = 12,
  tkNull = 13,
  tkCount = 14,
  tkSum = 15,
  tkMax = 16,
  tkMin = 17,
  tkAvg = 18,
  tkTrue = 20,
  tkFalse = 21,
};

// The comparison of a condition.
enum TKerbaOperator : uint8_t {
  opNone = 0,
  opEqual = 1,         // "="
  opGreater = 2,       // ">"
  opLess = 3,          // "<"
  opGreaterEqual = 4,  // ">="
  opLessEqual = 5,     // "<="
  opNotEqual = 6,      // "<>"
  opLike = 7,          // "LIKE": the value's text matches a wildcard pattern
  opAny = 8,           // "*=": holds for every record
};

// A value in the slot layout of one field: a zero-filled slot that owns the
// text block a String or Memo value points to.
class TKerbaValueSlot {
 public:
  TKerbaValueSlot() = default;
  ~TKerbaValueSlot() { Reset(nullptr); }
  TKerbaValueSlot(const TKerbaValueSlot&) = delete;
  TKerbaValueSlot& operator=(const TKerbaValueSlot&) = delete;

  // Frees the value; with a field, makes a zero-filled slot of its width.
  void Reset(const TKerbaField* field);
  uint8_t* Data() { return bytes_.get(); }
  const uint8_t* Data() const { return bytes_.get(); }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  bool ownsBlock_ = false;
};

struct TKerbaCField {
  std::string LeftQualifier;   // kept, not used
  std::string LeftName;
  std::string RightQualifier;  // kept, not used
  // A field name, a quoted text, a number ("-" in front after a minus sign),
  // or NULL, TRUE or FALSE.
  std::string RightOperand;
  TKerbaTokenKind LeftKind = tkNone;   // tkIdentifier or tkText
  TKerbaTokenKind RightKind = tkNone;  // tkIdentifier, tkText, tkNumber, tkNull, tkTrue, tkFalse
  TKerbaOperator Operator = opNone;
  std::string Constant;                // set by preparation
  std::unique_ptr<TKerbaMask> Mask;    // set by preparation for LIKE

  // ---- What preparation resolved against one store's fields ----
  // Valid until that store's field descriptions change; the next preparation
  // resolves them again.
  const TKerbaField* Left = nullptr;
  const TKerbaField* Right = nullptr;  // a field-to-field comparison
  TKerbaValueSlot Value;               // the constant as a value of the left field's kind
  bool Prepared = false;
};

using TKerbaCFieldList = std::vector<std::unique_ptr<TKerbaCField>>;

// Whether two fields of these kinds may be compared with each other: the same
// kind, or both 32-bit whole numbers (Integer, Date, Time, AutoInc), or both
// doubles (Double, Currency, DateTime).
bool CompatibleKinds(TKerbaFieldKind a, TKerbaFieldKind b);

// Checks each condition against the store's fields and fills its constant,
// its compiled value and, for LIKE, its mask. Raises EKerbaQueryError "Field %s
// is not found" for a left name or a right identifier that names no field, and
// EKerbaMaskError for a LIKE pattern with too many stars. Conditions before
// the failing one stay prepared.
void PrepareConditions(TKerbaCFieldList& conditions, const TKerbaCursor& store,
                       const TFormatSettings& fs = FormatSettings());

// Whether a record's data (of the store the conditions were prepared for)
// satisfies every condition. Text comparisons other than LIKE ignore case when
// caseInsensitive is set; LIKE always does. A condition that was never
// prepared is resolved by name on the spot. Raises EKerbaQueryError "Types of
// compared fields are not equal" for a field-to-field comparison of kinds that
// do not compare. REQUIRES: the store's fields have not changed since the
// conditions were prepared. Nil data passes nothing.
bool RecordPassesConditions(const TKerbaCFieldList& conditions, const TKerbaCursor& store, const uint8_t* data,
                            bool caseInsensitive, const TFormatSettings& fs = FormatSettings());

// Whether a record's data satisfies one condition, as RecordPassesConditions
// tests each of its conditions. REQUIRES: data is not nil.
bool RecordPassesCondition(const TKerbaCField& condition, const TKerbaCursor& store, const uint8_t* data,
                           bool caseInsensitive, const TFormatSettings& fs = FormatSettings());

}  // namespace kerba
