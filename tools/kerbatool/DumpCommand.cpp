// kerbatool dump: the records of a table as JSON Lines, in store order.
#include <ostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "FieldJson.h"
#include "HelpTexts.h"
#include "Json.h"
#include "PasswordScope.h"
#include "TableFiles.h"
#include "ToolError.h"
#include "platform/Cp1251.h"

namespace kerba::tool {
namespace {

// Output goes out in pieces of about this size.
constexpr size_t kFlushSize = 1 << 20;

}  // namespace

int RunDump(std::span<const std::string> args, const TToolEnvironment& env) {
  static const TOptionSpec kSpecs[] = {{"password", true}};
  TArguments parsed;
  if (!ParseCommandLine("dump", args, kSpecs, kDumpHelp, env, parsed)) return 0;
  TKerbaCursor store;
  LoadTable(parsed.Positional[0], GivenPassword(parsed, env), env, store);

  // Each key once, with its separator, ready to be copied into every line.
  std::vector<std::string> keys;
  for (int i = 0; i < store.FieldCount(); ++i) {
    std::string key = i == 0 ? "{" : ", ";
    AppendJsonString(key, Cp1251ToUtf8(store.FieldAt(i)->Name));
    key += ": ";
    keys.push_back(std::move(key));
  }
  std::string out;
  for (const TKerbaRecord* entry : store.Records()) {
    if (!IsLiveState(entry->State)) continue;
    if (keys.empty()) out += '{';
    for (int i = 0; i < store.FieldCount(); ++i) {
      out += keys[static_cast<size_t>(i)];
      AppendFieldJson(out, entry->Data, *store.FieldAt(i));
    }
    out += "}\n";
    if (out.size() >= kFlushSize) {
      env.Out->write(out.data(), static_cast<std::streamsize>(out.size()));
      out.clear();
    }
  }
  env.Out->write(out.data(), static_cast<std::streamsize>(out.size()));
  env.Out->flush();
  if (!*env.Out) throw TToolError("cannot write the output");
  return 0;
}

}  // namespace kerba::tool
