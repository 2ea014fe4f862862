// How a kerbatool command gets the password of a protected table.
//
// The engine's session finds the password when the table is read: first the
// table's own password (the one given with --password or in the environment),
// then the remembered ones, then the user through the platform's password
// hook. For the length of one command this scope installs that hook (a prompt
// without echo when standard input is a terminal and no password was given,
// else none) and the message hook (standard error), and afterwards restores
// the hooks and the session's remembered passwords as they were: what the
// session learned meanwhile is forgotten, what a table dropped comes back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ToolEnvironment.h"
#include "platform/UiHooks.h"

namespace kerba::tool {

struct TArguments;

// The password given by the option (--password unless named otherwise), else
// by the environment variable, as UTF-8; nullopt when neither gives one.
std::optional<std::string> GivenPassword(const TArguments& args, const TToolEnvironment& env,
                                         const char* option = "password");

// A password chosen for a table (UTF-8), in the table's code page 1251. Throws
// a TToolError naming it (what: "the new password", ...) when a character has
// no place in the code page (stored as "?", the table would open with
// passwords never chosen) or when it is longer than the engine's password
// question takes (255 characters).
std::string ChosenPasswordCp1251(const std::string& utf8, const char* what);

class TPasswordScope {
 public:
  // The prompt reads "<what> for <fileName>: ".
  TPasswordScope(const TToolEnvironment& env, bool passwordGiven, const std::string& fileName,
                 const char* what = "Password");
  ~TPasswordScope();
  TPasswordScope(const TPasswordScope&) = delete;
  TPasswordScope& operator=(const TPasswordScope&) = delete;

 private:
  TUiHooks savedHooks_;
  std::vector<std::string> savedPasswords_;
};

}  // namespace kerba::tool
