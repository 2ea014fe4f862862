// kerbatool passwd: sets, changes or removes the password of a table file.
//
// The table is opened as a table component (never in partial mode: a damaged
// table is refused, not rewritten with what could be read), given its new
// password, and saved; the save writes the whole table through a temporary
// file that then replaces the old one, so a failure leaves the file as it was.
#include <ostream>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "HelpTexts.h"
#include "PasswordScope.h"
#include "ToolError.h"
#include "components/KerbaTable.h"
#include "platform/Cp1251.h"
#include "platform/FileIdentity.h"

namespace kerba::tool {
namespace {

const char* const kUsageHint = "\nTry 'kerbatool passwd --help'.";

// Checks a new password (UTF-8), given as an option or typed, and gives it in
// code page 1251.
std::string NewPasswordCp1251(const std::string& utf8, bool typed) {
  if (utf8.empty()) {
    const std::string message = "the new password is empty; use --remove to take the password away";
    if (typed) throw TToolError(message);
    throw TToolError(message + kUsageHint, kExitUsage);
  }
  return ChosenPasswordCp1251(utf8, "the new password");
}

// The new password typed twice on the terminal.
std::string AskNewPassword(const std::string& path, const TToolEnvironment& env) {
  std::string first, second;
  if (!env.ReadSecret("New password for " + path + ": ", first))
    throw TToolError("no new password given; nothing changed");
  if (!env.ReadSecret("Repeat the new password: ", second))
    throw TToolError("the new password was not repeated; nothing changed");
  if (first != second) throw TToolError("the two new passwords do not match; nothing changed");
  return NewPasswordCp1251(first, true);
}

}  // namespace

int RunPasswd(std::span<const std::string> args, const TToolEnvironment& env) {
  static const TOptionSpec kSpecs[] = {{"old", true}, {"new", true}, {"remove", false}};
  TArguments parsed;
  if (!ParseCommandLine("passwd", args, kSpecs, kPasswdHelp, env, parsed)) return 0;
  const std::string& path = parsed.Positional[0];
  const bool removing = parsed.Has("remove");
  const std::string* newOption = parsed.Value("new");
  const bool canAsk = env.StdinIsTerminal && env.ReadSecret;
  if (removing && newOption != nullptr)
    throw TToolError(std::string("--new and --remove exclude each other") + kUsageHint, kExitUsage);
  if (!removing && newOption == nullptr && !canAsk)
    throw TToolError(std::string("give the new password with --new, or --remove (standard input is not a "
                                 "terminal to ask on)") + kUsageHint, kExitUsage);
  // A bad new password is refused before the user is asked for the old one.
  std::string newPassword = newOption != nullptr ? NewPasswordCp1251(*newOption, false) : std::string();

  const std::optional<std::string> oldPassword = GivenPassword(parsed, env, "old");
  TPasswordScope scope(env, oldPassword.has_value(), path, "Old password");
  TKerbaTable table;
  table.SetTableName(path);
  // Saving through a link changes the table it names and keeps the link.
  const std::string target = LinkTarget(table.TableFilePath());
  if (target != table.TableFilePath()) table.SetTableName(target);
  if (oldPassword) table.SetPassword(Utf8ToCp1251(*oldPassword));
  table.Open();

  const bool wasProtected = table.Store()->Protected();
  if (removing && !wasProtected) {
    *env.Out << path << " is not protected by a password; nothing changed.\n";
    return 0;
  }
  if (!removing && newOption == nullptr) newPassword = AskNewPassword(path, env);
  // The new password counts as a change of the open table: the save writes
  // the table under it (unprotected when it is empty).
  table.SetPassword(newPassword);
  table.SaveChanges();
  table.CommitChanges();
  table.Close();
  *env.Out << (removing ? "Password removed from " : wasProtected ? "Password changed for " : "Password set for ")
           << path << ".\n";
  return 0;
}

}  // namespace kerba::tool
