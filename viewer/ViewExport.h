// Export of a dataset's view as it stands (its filter, range and order) to a
// file: CSV for spreadsheets, JSON Lines in kerbatool dump's form, or a new
// table file. Nothing here knows a window: the window asks for the file and
// shows the progress.
//
// Every export writes through a temporary file that replaces the target only
// when it is whole, so a failure or a cancel leaves the target as it was.
// REQUIRES for each: the dataset is active and in browse state (a pending
// edit is the caller's to post or cancel first); the view does not change
// while the export runs. Errors propagate as the engine's exceptions (an
// EInOutError for the file); a progress callback may raise EAbort to stop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CsvText.h"

namespace kerba {
class TField;
class TKerbaDataset;
}  // namespace kerba

namespace kerbaview {

// Records done of all records, now and then and at the end.
using TExportProgress = std::function<void(int done, int total)>;

// A view row's value of a field as an export and a copy show it, in code
// page 1251: the empty text for an empty value, "Да" or "Нет" for a Boolean,
// a Memo's whole text, nothing for binary BLOB and Graphic values, and the
// grid's display text (dates and numbers in the user's format settings) for
// the rest.
std::string ExportText(kerba::TKerbaDataset& dataset, int row, kerba::TField* field);

// The fields as columns, in the order given; the header line holds their
// display names.
void ExportViewCsv(kerba::TKerbaDataset& dataset, const std::vector<kerba::TField*>& fields, const std::string& path,
                   const TCsvOptions& options, const TExportProgress& progress = {});

// One JSON object per record with every field of the table, as kerbatool dump
// writes them.
void ExportViewJsonLines(kerba::TKerbaDataset& dataset, const std::string& path,
                         const TExportProgress& progress = {});

// A new, unprotected table file with the table's fields and the view's
// records in view order, their AutoInc numbers kept (a table with an AutoInc
// field reads back in the order of its numbers).
void ExportViewTable(kerba::TKerbaDataset& dataset, const std::string& path, const TExportProgress& progress = {});

}  // namespace kerbaview
