/*
 * Turns the command line's view options into TViewOptions, then applies them to a table opened as
 * a dataset. The password goes in first, then the index with its sort flags, then an optional
 * filter.
 */
#include "TableView.h"

#include "CommandLine.h"
#include "DumpForms.h"
#include "PasswordScope.h"
#include "ToolError.h"
#include "platform/Cp1251.h"

namespace kerba::tool {

TViewOptions ReadViewOptions(const char* command, const TArguments& parsed) {
  TViewOptions options;
  const std::string hint = std::string("\nTry 'kerbatool ") + command + " --help'.";
  if (const std::string* index = parsed.Value("index")) options.IndexFieldNames = OptionTextCp1251(command, "--index", *index);
  options.Descending = parsed.Has("descending");
  options.IgnoreCaseOrder = parsed.Has("ignore-case-order");
  // When both sort flags come without --index, the message names --descending.
  if (options.IndexFieldNames.empty() && (options.Descending || options.IgnoreCaseOrder))
    throw TToolError(std::string(options.Descending ? "--descending" : "--ignore-case-order") + " needs --index" + hint,
                     kExitUsage);
  if (const std::string* filter = parsed.Value("filter")) options.Filter = OptionTextCp1251(command, "--filter", *filter);
  options.FilterIgnoreCase = parsed.Has("filter-ignore-case");
  if (options.FilterIgnoreCase && !options.Filter) throw TToolError("--filter-ignore-case needs --filter" + hint, kExitUsage);
  return options;
}

bool AnyViewOption(const TViewOptions& options) {
  return !options.IndexFieldNames.empty() || options.Filter.has_value();
}

void OpenTableView(TKerbaTable& table, const std::string& path, const std::optional<std::string>& password,
                   const TToolEnvironment& env, const TViewOptions& options, bool filtered) {
  {
    // The password scope covers only naming, the password and Open; the sort and filter settings
    // come after it has ended.
    TPasswordScope scope(env, password.has_value(), path);
    table.SetTableName(path);
    if (password) table.SetPassword(Utf8ToCp1251(*password));
    table.Open();
  }
  TKerbaSortOptions sort = 0;
  if (options.Descending) sort |= vsoDescendSort;
  if (options.IgnoreCaseOrder) sort |= vsoCaseInsensitive;
  table.SetSortOptions(sort);
  table.SetIndexFieldNames(options.IndexFieldNames);
  // Without a filter, the table's filter settings are left as they are.
  if (!options.Filter) return;
  TFilterOptions filterOptions;
  if (options.FilterIgnoreCase) filterOptions.Include(foCaseInsensitive);
  table.SetFilterOptions(filterOptions);
  // Constants are checked against the store before the filter text is set, so a constant of the
  // wrong kind is refused before the engine sees the filter. Filtered is switched on or off last.
  CheckFilterConstants(*options.Filter, *table.Store());
  table.SetFilter(*options.Filter);
  table.SetFiltered(filtered);
}

}  // namespace kerba::tool
