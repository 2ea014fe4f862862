// The messages of the dataset layer, in one place, so that the table component's
// message unit can re-export them and callers can compare the texts they catch.
#pragma once

namespace kerba {

inline constexpr const char* SKerbaVersion = "KerbaDB Engine v5.10";

inline constexpr const char* SDatasetClosed = "Cannot do this operation on closed dataset";
inline constexpr const char* SErrorOpeningTable = "Error opening table: ";
// The store holds what a table file cannot carry; nothing was written.
inline constexpr const char* SErrorSavingTable = "Error saving table: ";
inline constexpr const char* SClonesNotClosed =
    "Cloned tables are not closed before source dataset is closed!";
inline constexpr const char* SNoRecords = "Number of records is equal to 0";
// A refresh read a table whose fields differ from those the dataset opened with.
inline constexpr const char* SStructureChanged = "Table structure has changed; close and open the table again";
inline constexpr const char* SCalcOrBlobInKey = "There are calc or BLOB fields in list of key fields";

inline constexpr const char* SNotEditing = "Table is not in edit or insert mode";
inline constexpr const char* SCannotEditCalcFields = "Cannot edit CalcFields";
// A data field written while the dataset tests records (OnFilterRecord, a search with options).
inline constexpr const char* SCannotEditFiltered = "Records cannot be changed while they are being filtered";
inline constexpr const char* SFieldReadOnly = "Field '%s' is read only!";

inline constexpr const char* SReadOnlyInsert = "You have read only access, you can not add records!";
inline constexpr const char* SReadOnlyEdit = "Read-only record cannot be changed";
inline constexpr const char* SReadOnlyDelete = "Read-only record cannot be deleted";

inline constexpr const char* SErrorSavingNewRecord = "Error saving new record: ";
inline constexpr const char* SErrorSavingRecord = "Error saving record: ";
inline constexpr const char* SErrorDeletingRecord = "Error deleting record: ";
inline constexpr const char* SKeyViolation = "Key violation";

inline constexpr const char* SCircularMasterLink = "Circular data link";
inline constexpr const char* SKerbaMasterOnly = "Use only TKerbaDataset descendants for master-detail relationship";

}  // namespace kerba
