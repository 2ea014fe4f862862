#include "PasswordScope.h"

#include <algorithm>
#include <ostream>

#include "Arguments.h"
#include "ToolError.h"
#include "components/KerbaSession.h"
#include "platform/Cp1251.h"

namespace kerba::tool {

std::optional<std::string> GivenPassword(const TArguments& args, const TToolEnvironment& env,
                                         const char* option) {
  if (const std::string* value = args.Value(option)) return *value;
  if (env.GetEnv) {
    if (auto value = env.GetEnv(kPasswordVariable)) return value;
  }
  return std::nullopt;
}

std::string ChosenPasswordCp1251(const std::string& utf8, const char* what) {
  // The password question of the engine's Windows dialog takes at most this
  // many characters: a longer password could never be typed there.
  constexpr size_t kMaxPasswordLength = 255;
  bool clean = true;
  std::string password = Utf8ToCp1251(utf8, &clean);
  if (!clean) throw TToolError(std::string(what) + " holds characters outside code page 1251");
  if (password.size() > kMaxPasswordLength) throw TToolError(std::string(what) + " is longer than 255 characters");
  return password;
}

TPasswordScope::TPasswordScope(const TToolEnvironment& env, bool passwordGiven, const std::string& fileName,
                               const char* what)
    : savedHooks_(UiHooks()), savedPasswords_(EngineSession().Passwords()) {
  TUiHooks& hooks = UiHooks();
  std::ostream* err = env.Err;
  hooks.ShowMessage = [err](const std::string& text) {
    if (err) *err << Cp1251ToUtf8(text) << '\n' << std::flush;
  };
  if (passwordGiven || !env.StdinIsTerminal || !env.ReadSecret) {
    // A password given on the command line is the only one tried: a wrong one
    // fails at once instead of turning into a prompt.
    hooks.AskPassword = [](const std::string&, std::string&) { return false; };
    return;
  }
  const auto read = env.ReadSecret;
  const std::string prompt = std::string(what) + " for " + fileName + ": ";
  hooks.AskPassword = [read, prompt](const std::string&, std::string& password) {
    std::string typed;
    if (!read(prompt, typed)) return false;
    password = Utf8ToCp1251(typed);
    return true;
  };
}

TPasswordScope::~TPasswordScope() {
  UiHooks() = savedHooks_;
  TKerbaSession& session = EngineSession();
  const std::vector<std::string> now = session.Passwords();
  for (const std::string& p : now) {
    if (std::find(savedPasswords_.begin(), savedPasswords_.end(), p) == savedPasswords_.end())
      session.RemovePassword(p);
  }
  for (const std::string& p : savedPasswords_) session.AddPassword(p);
}

}  // namespace kerba::tool
