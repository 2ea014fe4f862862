// The shared vocabulary of the dataset framework: field types and kinds,
// dataset states, the record-buffer protocol's modes and results, data events
// and the option sets of filters, searches and resynchronisation.
#pragma once

#include <cstdint>
#include <string>

#include "Sets.h"

namespace kerba {

// Field data types (ordinals as framework users know them).
enum TFieldType : uint8_t {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
  ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
  ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
  ftLargeint,
};

// "Unknown", "String", "SmallInt", "Integer", ..., "Largeint".
const char* FieldTypeName(TFieldType type);
// ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary.
bool IsBlobType(TFieldType type);

enum TFieldKind : uint8_t { fkData, fkCalculated, fkLookup, fkInternalCalc };

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

enum TDataSetState : uint8_t {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
  dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening,
};

// Record-buffer protocol.
using TRecordBuffer = uint8_t*;
enum TGetMode : uint8_t { gmCurrent, gmNext, gmPrior };
enum TGetResult : uint8_t { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag : uint8_t { bfCurrent, bfBOF, bfEOF, bfInserted };
// A bookmark is the bookmark data of a record as bytes; empty means none.
using TBookmark = std::string;

enum TDataEvent : uint8_t {
  deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
  deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange,
  deFocusControl, deParentScroll,
};

enum TResyncModeItem : uint8_t { rmExact, rmCenter };
using TResyncMode = TSet<TResyncModeItem>;

enum TFilterOption : uint8_t { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TSet<TFilterOption>;

enum TLocateOption : uint8_t { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption>;

enum TBlobStreamMode : uint8_t { bmRead, bmWrite, bmReadWrite };

// What an OnPostError / OnEditError / OnDeleteError handler decides.
enum TDataAction : uint8_t { daFail, daAbort, daRetry };

enum TUpdateStatus : uint8_t { usUnmodified, usModified, usInserted, usDeleted };

}  // namespace kerba
