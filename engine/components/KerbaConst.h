// KerbaConst: every message text of the engine, in one place.
//
// The record store, the dataset layer and the dataset framework keep their
// texts beside their code (they sit below this layer and cannot include it);
// this unit re-exports them and adds the texts of the table, database and
// session components, so that a program that catches an engine error can
// compare its text with one name.
// All texts are code page 1251, like every text the engine carries.
#pragma once

#include "dataset/KerbaDatasetConst.h"
#include "framework/DbConsts.h"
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

}  // namespace kerba
