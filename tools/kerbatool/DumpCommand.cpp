// kerbatool dump: the records of a table as JSON Lines, in store order, or
// through the dataset's view when an index order or a filter is asked for.
#include <ostream>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "DumpForms.h"
#include "HelpTexts.h"
#include "PasswordScope.h"
#include "RecordLines.h"
#include "TableFiles.h"
#include "TableView.h"
#include "ToolError.h"

namespace kerba::tool {
namespace {

// Output goes out in pieces of about this size.
constexpr size_t kFlushSize = 1 << 20;

void DumpStore(const TKerbaCursor& store, const TToolEnvironment& env) {
  const TRecordLines lines(store);
  std::string out;
  for (const TKerbaRecord* entry : store.Records()) {
    if (!IsLiveState(entry->State)) continue;
    lines.Append(out, entry->Data);
    if (out.size() >= kFlushSize) WriteOut(out, env);
  }
  WriteOut(out, env);
}

void DumpView(TKerbaTable& table, const TToolEnvironment& env) {
  const TRecordLines lines(*table.Store());
  std::string out;
  for (table.First(); !table.Eof(); table.Next()) {
    lines.Append(out, table.ActiveRecord()->Data);
    if (out.size() >= kFlushSize) WriteOut(out, env);
  }
  WriteOut(out, env);
}

}  // namespace

int RunDump(std::span<const std::string> args, const TToolEnvironment& env) {
  // Dates, times and numbers in the filter and the keys read as dump writes them.
  const TDumpFormsScope forms;
  static const TOptionSpec kSpecs[] = {{"password", true},          {"index", true},  {"descending", false},
                                       {"ignore-case-order", false}, {"filter", true}, {"filter-ignore-case", false}};
  TArguments parsed;
  if (!ParseCommandLine("dump", args, kSpecs, kDumpHelp, env, parsed)) return 0;
  const TViewOptions options = ReadViewOptions("dump", parsed);
  if (AnyViewOption(options)) {
    TKerbaTable table;
    OpenTableView(table, parsed.Positional[0], GivenPassword(parsed, env), env, options, true);
    DumpView(table, env);
  } else {
    TKerbaCursor store;
    LoadTable(parsed.Positional[0], GivenPassword(parsed, env), env, store);
    DumpStore(store, env);
  }
  env.Out->flush();
  if (!*env.Out) throw TToolError("cannot write the output");
  return 0;
}

}  // namespace kerba::tool
