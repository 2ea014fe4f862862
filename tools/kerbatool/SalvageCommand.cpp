// kerbatool salvage: keeps what a damaged table file still holds.
//
// The table is opened in partial mode, in which the reader keeps the records
// it read before the damage and hands over the reason it stopped. Those
// records go to a new table file, written whole by the engine (under the same
// password when the damaged table is protected) and read back before the
// command reports success. The damaged file itself is never written.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <system_error>

#include "CommandLine.h"
#include "Commands.h"
#include "HelpTexts.h"
#include "PasswordScope.h"
#include "TableFiles.h"
#include "ToolError.h"
#include "components/KerbaConst.h"
#include "components/KerbaSession.h"
#include "components/KerbaTable.h"
#include "framework/DbErrors.h"
#include "platform/Cp1251.h"
#include "platform/FileIdentity.h"
#include "platform/Files.h"
#include "platform/FsPath.h"
#include "platform/UiHooks.h"

namespace kerba::tool {
namespace {

// While the damaged table opens, the reason its reading stopped is the
// report's business, not a message of its own; the session's word between two
// wrong passwords still reaches the user at once.
class TOpenMessages {
 public:
  TOpenMessages() : saved_(UiHooks().ShowMessage) {
    UiHooks().ShowMessage = [this](const std::string& text) {
      if (text == SPasswordInvalidTryAgain && saved_) saved_(text);
    };
  }
  ~TOpenMessages() { UiHooks().ShowMessage = std::move(saved_); }
  TOpenMessages(const TOpenMessages&) = delete;
  TOpenMessages& operator=(const TOpenMessages&) = delete;

 private:
  std::function<void(const std::string&)> saved_;
};

// The written table must read back whole, with its password alone (no
// prompt), as exactly the records and fields that were salvaged.
void CheckWrittenTable(const std::string& out, const TKerbaCursor& salvaged) {
  TKerbaCursor written;
  const std::string password = salvaged.Password;
  written.Password = password;
  written.PasswordCheck = [&password](TKerbaCheckBlock& block, std::string& tried) {
    return EngineSession().TryPassword(block, tried, password);
  };
  std::string message;
  if (written.ReadTable(ReadWholeFile(out), message) && written.FieldCount() == salvaged.FieldCount() &&
      LiveRecordCount(written) == LiveRecordCount(salvaged))
    return;
  std::error_code ignored;
  std::filesystem::remove(FsPath(out), ignored);
  throw TToolError("the table written to '" + out + "' did not read back" +
                   (message.empty() ? std::string() : ": " + Cp1251ToUtf8(message)) + "; it has been removed");
}

std::string NothingToSalvage(const std::string& path, const std::string& reason) {
  return "nothing to salvage in '" + path + "': reading stopped before the first field description" +
         (reason.empty() ? std::string() : " (" + Cp1251ToUtf8(reason) + ")");
}

void OpenDamagedTable(TKerbaTable& table, const std::string& path) {
  TOpenMessages quiet;
  try {
    table.Open();
  } catch (const EDatabaseError&) {
    // A table without a single field cannot be open; say what that means here.
    const TKerbaCursor* store = table.Store();
    if (table.PartialOpenMessage().empty() || (store != nullptr && store->FieldCount() > 0)) throw;
    throw TToolError(NothingToSalvage(path, table.PartialOpenMessage()));
  }
}

void ReportReading(std::ostream& out, const std::string& path, const TKerbaTable& table, int kept) {
  if (table.PartialOpenMessage().empty())
    out << "Reading " << path << " went to its end: no damage found.\n";
  else
    out << "Reading " << path << " stopped early: " << Cp1251ToUtf8(table.PartialOpenMessage()) << '\n';
  out << "Records kept: " << kept;
  if (const auto declared = DeclaredRecordCount(table.TableFilePath())) out << " of " << *declared << " declared";
  out << '\n';
}

}  // namespace

int RunSalvage(std::span<const std::string> args, const TToolEnvironment& env) {
  static const TOptionSpec kSpecs[] = {{"password", true}, {"force", false}};
  TArguments parsed;
  if (!ParseCommandLine("salvage", args, kSpecs, kSalvageHelp, env, parsed, {"FILE", "OUT"})) return 0;
  const std::string& path = parsed.Positional[0];
  const std::string& out = parsed.Positional[1];

  TKerbaTable table;
  table.PartialOpen = true;
  table.SetTableName(path);
  // The file the table is read from, as found on disk (its name may differ in
  // letter case), must survive whatever OUT turns out to name.
  if (SameFile(table.TableFilePath(), out))
    throw TToolError("'" + out + "' is the table being salvaged; the salvaged records go to another file");
  if (!parsed.Has("force") && EntryExists(out)) throw TToolError("'" + out + "' exists; use --force to replace it");

  const std::optional<std::string> password = GivenPassword(parsed, env);
  TPasswordScope scope(env, password.has_value(), path);
  if (password) table.SetPassword(Utf8ToCp1251(*password));
  OpenDamagedTable(table, path);
  TKerbaCursor& store = *table.Store();
  if (store.FieldCount() == 0) throw TToolError(NothingToSalvage(path, table.PartialOpenMessage()));
  ReportReading(*env.Out, path, table, LiveRecordCount(store));

  // A password given for a table that turned out unprotected must not protect
  // the copy: it keeps the protection of the original, no more and no less.
  if (!store.Protected()) store.Password.clear();
  table.SaveToFile(out);
  CheckWrittenTable(out, store);
  *env.Out << "Salvaged table written to " << out
           << (store.Protected() ? ", protected by the same password as " + path : std::string()) << ".\n";
  return 0;
}

}  // namespace kerba::tool
