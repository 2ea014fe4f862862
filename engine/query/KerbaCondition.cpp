#include "query/KerbaCondition.h"

#include <cstring>

#include "query/KerbaFieldText.h"
#include "query/KerbaQueryErrors.h"
#include "storage/KerbaCompare.h"
#include "storage/KerbaCursor.h"
#include "storage/KerbaRecord.h"
#include "storage/KerbaValueText.h"

namespace kerba {

// ---- Value slots ----

void TKerbaValueSlot::Reset(const TKerbaField* field) {
  if (ownsBlock_ && bytes_ != nullptr) FreeBlock(bytes_.get());
  bytes_.reset();
  ownsBlock_ = false;
  if (field == nullptr) return;
  bytes_ = std::make_unique<uint8_t[]>(field->Width > 0 ? field->Width : 1);
  ownsBlock_ = HasOwnedBlock(field->Kind);
}

namespace {

bool IsWholeNumberKind(TKerbaFieldKind kind) {
  return kind == TKerbaFieldKind::Integer || kind == TKerbaFieldKind::Date || kind == TKerbaFieldKind::Time ||
         kind == TKerbaFieldKind::AutoInc;
}

bool IsDoubleKind(TKerbaFieldKind kind) {
  return kind == TKerbaFieldKind::Double || kind == TKerbaFieldKind::Currency ||
         kind == TKerbaFieldKind::DateTime;
}

// The field a condition compares with: one named by the right operand, when
// the operand is a field name or a quoted text that names a field. NULL, TRUE,
// FALSE and numbers are values, never names.
const TKerbaField* RightFieldOf(const TKerbaCField& condition, const TKerbaCursor& store) {
  if (condition.RightKind != tkIdentifier && condition.RightKind != tkText) return nullptr;
  if (condition.RightOperand.empty()) return nullptr;
  return store.FindField(condition.RightOperand);
}

void PrepareCondition(TKerbaCField& condition, const TKerbaCursor& store, const TFormatSettings& fs) {
  condition.Prepared = false;
  condition.Left = nullptr;
  condition.Right = nullptr;
  condition.Constant.clear();
  condition.Mask.reset();
  condition.Value.Reset(nullptr);

  const TKerbaField* left = store.FindField(condition.LeftName);
  if (left == nullptr) QueryError(SFilterFieldNotFound, {condition.LeftName});
  const TKerbaField* right = RightFieldOf(condition, store);
  if (condition.RightKind == tkIdentifier && right == nullptr)
    QueryError(SFilterFieldNotFound, {condition.RightOperand});

  if (right == nullptr && condition.RightKind != tkNull) condition.Constant = condition.RightOperand;
  if (condition.Operator == opLike) {
    // A LIKE against a value (a number, TRUE, FALSE or NULL as much as a
    // quoted pattern) matches that value's text as its pattern; against a
    // field it takes the other field's text record by record.
    if (right == nullptr) condition.Mask = std::make_unique<TKerbaMask>(condition.Constant);
  } else if (right == nullptr) {
    condition.Value.Reset(left);
    ValueFromText(condition.Value.Data(), condition.Constant, *left, fs);
  }
  condition.Left = left;
  condition.Right = right;
  condition.Prepared = true;
}

// LIKE against another field of the same record: that field's text is the pattern.
bool MatchesFieldPattern(const TKerbaField& left, const TKerbaField& right, const uint8_t* data,
                         const TFormatSettings& fs) {
  std::string leftScratch, rightScratch;
  const std::string_view text = ValueTextView(left, data, leftScratch, fs);
  const std::string_view pattern = ValueTextView(right, data, rightScratch, fs);
  try {
    return TKerbaMask(pattern).Matches(text);
  } catch (const EKerbaMaskError&) {
    // A stored value is no pattern the filter's author wrote: one that cannot
    // be a mask matches nothing rather than stopping the whole filter.
    return false;
  }
}

bool HoldsFor(TKerbaOperator op, int rc) {
  switch (op) {
    case opEqual: return rc == 0;
    case opGreater: return rc > 0;
    case opLess: return rc < 0;
    case opGreaterEqual: return rc >= 0;
    case opLessEqual: return rc <= 0;
    case opNotEqual: return rc != 0;
    case opAny: return true;
    case opLike:
    case opNone: break;
  }
  return false;
}

// Tests one condition whose fields are resolved; value is the compiled
// constant (nil when the condition compares two fields or is a LIKE).
bool ConditionHolds(const TKerbaCField& condition, const TKerbaField& left, const TKerbaField* right,
                    const uint8_t* value, const TKerbaMask* mask, const uint8_t* data, bool caseInsensitive,
                    const TFormatSettings& fs) {
  if (condition.Operator == opLike) {
    if (mask == nullptr) return right != nullptr && MatchesFieldPattern(left, *right, data, fs);
    std::string scratch;
    return mask->Matches(ValueTextView(left, data, scratch, fs));
  }
  if (right != nullptr) {
    if (!CompatibleKinds(left.Kind, right->Kind)) QueryError(STypesNotEqual);
    value = data + right->Offset;
  }
  // "*=" holds for every record, once its two fields can be compared at all.
  if (condition.Operator == opAny) return true;
  return HoldsFor(condition.Operator, CompareFieldValues(data + left.Offset, value, left, caseInsensitive));
}

// A condition that was never prepared: resolved by name for this one test,
// its constant compiled into a slot of its own.
bool UnpreparedConditionHolds(const TKerbaCField& condition, const TKerbaCursor& store, const uint8_t* data,
                              bool caseInsensitive, const TFormatSettings& fs) {
  const TKerbaField* left = store.FindField(condition.LeftName);
  if (left == nullptr) return false;
  const TKerbaField* right = condition.Constant.empty() ? RightFieldOf(condition, store) : nullptr;
  std::unique_ptr<TKerbaMask> mask;
  TKerbaValueSlot value;
  if (condition.Operator == opLike && right == nullptr) {
    try {
      mask = std::make_unique<TKerbaMask>(condition.Constant);
    } catch (const EKerbaMaskError&) {
      return false;
    }
  } else if (right == nullptr) {
    value.Reset(left);
    ValueFromText(value.Data(), condition.Constant, *left, fs);
  }
  return ConditionHolds(condition, *left, right, value.Data(), mask.get(), data, caseInsensitive, fs);
}

}  // namespace

bool CompatibleKinds(TKerbaFieldKind a, TKerbaFieldKind b) {
  return a == b || (IsWholeNumberKind(a) && IsWholeNumberKind(b)) || (IsDoubleKind(a) && IsDoubleKind(b));
}

void PrepareConditions(TKerbaCFieldList& conditions, const TKerbaCursor& store, const TFormatSettings& fs) {
  for (auto& condition : conditions) PrepareCondition(*condition, store, fs);
}

bool RecordPassesConditions(const TKerbaCFieldList& conditions, const TKerbaCursor& store, const uint8_t* data,
                            bool caseInsensitive, const TFormatSettings& fs) {
  if (data == nullptr) return false;
  for (const auto& condition : conditions) {
    if (!RecordPassesCondition(*condition, store, data, caseInsensitive, fs)) return false;
  }
  return true;
}

bool RecordPassesCondition(const TKerbaCField& condition, const TKerbaCursor& store, const uint8_t* data,
                           bool caseInsensitive, const TFormatSettings& fs) {
  return condition.Prepared ? ConditionHolds(condition, *condition.Left, condition.Right, condition.Value.Data(),
                                             condition.Mask.get(), data, caseInsensitive, fs)
                            : UnpreparedConditionHolds(condition, store, data, caseInsensitive, fs);
}

}  // namespace kerba
