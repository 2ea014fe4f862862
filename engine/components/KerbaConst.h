// KerbaConst: every message text of the engine, in one place.
//
// The platform, the record store, the filter language, the dataset layer and
// the dataset framework keep their texts beside their code (they sit below
// this layer and cannot include it); this unit re-exports them, adds the texts
// of the table, database and session components, and lists them all in
// EngineMessages, so that a program can compare a text it catches with one
// name, and a localised program can see that its message table
// (platform/MessageTable.h) replaces every one of them.
// All texts are code page 1251, like every text the engine carries.
#pragma once

#include "dataset/KerbaDatasetConst.h"
#include "framework/DbConsts.h"
#include "platform/PlatformMessages.h"
#include "query/KerbaQueryErrors.h"
#include "storage/StorageMessages.h"

namespace kerba {

// ---- Table component -----------------------------------------------------------

// A table created from its field definitions has none.
inline constexpr const char* SNoFieldDescriptions = "Error creating table (no field descriptions)";
// A table loaded from its file finds no file; the placeholder is the path.
inline constexpr const char* SErrorOpeningFile = "Error opening file %s";
// A clone opens while the dataset it shares its records with is closed.
inline constexpr const char* SCloneSourceNotActive = "Cloned table is not active!";
// A table loaded from a stream has none.
inline constexpr const char* SLoadingStreamNotAssigned = "Loading stream is not assigned";
// A refresh would load the table again from a source that holds none of its
// unsaved changes (a table made from its field definitions, or read from a
// stream): the changes would be lost.
inline constexpr const char* SRefreshLosesChanges =
    "Table has unsaved changes that cannot be saved to its source; refresh is refused";

// ---- Session: the password search ----------------------------------------------

// Between two wrong answers of the user; never after the last one.
inline constexpr const char* SPasswordInvalidTryAgain = "Password is invalid. Try again";
// The caption and the prompt of the password question.
inline constexpr const char* SPasswordCaption = "Login password";
inline constexpr const char* SPasswordPrompt = "Enter password:";

// ---- Every message above and in the units it re-exports --------------------------

// The English texts, each once, that an application's message table replaces.
inline constexpr const char* const EngineMessages[] = {
    SCannotOpenFile,
    SCannotReadFile,
    SCannotWriteFile,
    SCannotCreateFile,
    SNotRegularFile,
    SOperationAborted,
    SUnknownError,
    dbconsts::SFieldNotFound,
    dbconsts::SDataSetOpen,
    dbconsts::SDataSetClosed,
    dbconsts::SDataSetEmpty,
    dbconsts::SDataSetReadOnly,
    dbconsts::SNotEditing,
    dbconsts::SRecordNotFound,
    dbconsts::SFieldRequired,
    dbconsts::SFieldReadOnly,
    dbconsts::SDataSetMissing,
    dbconsts::SFieldAccessError,
    dbconsts::SFieldRangeError,
    dbconsts::SInvalidIntegerValue,
    dbconsts::SInvalidFloatValue,
    dbconsts::SInvalidBoolValue,
    dbconsts::SFieldTypeMismatch,
    dbconsts::SUnknownFieldType,
    dbconsts::SFieldNameMissing,
    dbconsts::SDuplicateFieldName,
    dbconsts::SDuplicateName,
    dbconsts::SInvalidFieldSize,
    dbconsts::SNoBlobStream,
    dbconsts::SCircularDataLink,
    dbconsts::SDataSourceChange,
    dbconsts::SIntegerOverflow,
    dbconsts::SInvalidInteger,
    dbconsts::SInvalidFloat,
    dbconsts::SInvalidDate,
    dbconsts::SInvalidTime,
    dbconsts::SInvalidDateTime,
    dbconsts::SInvalidBoolean,
    dbconsts::SListIndexError,
    dbconsts::SVarTypeCouldNotConvert,
    dbconsts::SVarTypeRangeCheck2,
    dbconsts::SVarArrayBounds,
    dbconsts::SVarNotArray,
    dbconsts::SReadError,
    dbconsts::SWriteError,
    dbconsts::SInvalidStreamSize,
    SBufferCorruption,
    SInvalidTablePassword,
    SFieldDescriptionError,
    SFieldWrongLength,
    SStringFieldWrongLength,
    SBlobFieldWrongLength,
    SUnexpectedEndOfBuffer,
    SRecordCountMismatch,
    SStreamReadError,
    SAutoIncExhausted,
    SFieldNotWritable,
    SNameNotWritable,
    STextNotWritable,
    SSizeNotWritable,
    SAnnotationNotWritable,
    SNoFieldsForRecords,
    SRecordIsNotFound,
    SRecordHasBeenDeleted,
    SUnmatchedQuote,
    SInvalidSymbol,
    SNotValidIdentifier,
    SUnsupportedFunction,
    SSymbolInAggregate,
    SUnmatchedParentheses,
    SErrorInComparison,
    SFilterFieldNotFound,
    STypesNotEqual,
    SInvalidMask,
    SDatasetClosed,
    SErrorOpeningTable,
    SErrorSavingTable,
    SClonesNotClosed,
    SNoRecords,
    SStructureChanged,
    SCalcOrBlobInKey,
    SNotEditing,
    SCannotEditCalcFields,
    SCannotEditFiltered,
    SFieldReadOnly,
    SReadOnlyInsert,
    SReadOnlyEdit,
    SReadOnlyDelete,
    SErrorSavingNewRecord,
    SErrorSavingRecord,
    SErrorDeletingRecord,
    SKeyViolation,
    SCircularMasterLink,
    SKerbaMasterOnly,
    SNoFieldDescriptions,
    SErrorOpeningFile,
    SCloneSourceNotActive,
    SLoadingStreamNotAssigned,
    SRefreshLosesChanges,
    SPasswordInvalidTryAgain,
    SPasswordCaption,
    SPasswordPrompt,
};

}  // namespace kerba
