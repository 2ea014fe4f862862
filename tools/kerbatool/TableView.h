// A table opened as a dataset and looked at through its view, as dump and
// find offer it: index order (IndexFieldNames with its sort options) and a
// filter (the Filter text with its options).
#pragma once

#include <optional>
#include <string>

#include "Arguments.h"
#include "ToolEnvironment.h"
#include "components/KerbaTable.h"

namespace kerba::tool {

// The view options of dump and find, with the texts in code page 1251.
struct TViewOptions {
  std::string IndexFieldNames;  // "A;B"; empty: the table's own order
  bool Descending = false;
  bool IgnoreCaseOrder = false;
  std::optional<std::string> Filter;
  bool FilterIgnoreCase = false;
};

// The options the command line gives (--index, --descending,
// --ignore-case-order, --filter, --filter-ignore-case). Throws a usage
// TToolError for a text outside code page 1251 or a sort or filter option
// without what it modifies.
TViewOptions ReadViewOptions(const char* command, const TArguments& parsed);
// Whether the options ask for anything beyond the table's own order.
bool AnyViewOption(const TViewOptions& options);

// Opens the table at path (password as for LoadTable) and gives it the index
// and sort options; the filter is set with Filtered as given. The engine's
// errors (a bad filter, a missing field) propagate as its exceptions; a
// constant that does not read as its field's kind is refused first
// (CheckFilterConstants). REQUIRES: a TDumpFormsScope is alive.
void OpenTableView(TKerbaTable& table, const std::string& path, const std::optional<std::string>& password,
                   const TToolEnvironment& env, const TViewOptions& options, bool filtered);

}  // namespace kerba::tool
