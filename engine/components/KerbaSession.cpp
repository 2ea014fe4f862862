#include "components/KerbaSession.h"

#include <algorithm>

#include "components/KerbaConst.h"
#include "components/KerbaDatabase.h"
#include "platform/Cp1251.h"
#include "platform/MessageTable.h"
#include "platform/UiHooks.h"

namespace kerba {

namespace {

constexpr int kDefaultRetryCount = 3;

// The engine-wide instance once made, and whether it has ended.
TKerbaSession* gEngineSession = nullptr;
bool gEngineSessionEnded = false;

bool OrdersBefore(const std::string& a, std::string_view b) {
  return CompareTextIgnoreCase(a, b) < 0;
}

}  // namespace

TKerbaSession::TKerbaSession() {
  // The hooks are made first so that they outlive the session: its end may
  // still close tables, which report through them.
  UiHooks();
  // While the session exists, every record store finds passwords through it.
  PasswordCheckHook() = [this](TKerbaCheckBlock& block, std::string& password) {
    return CheckPassword(block, password);
  };
}

TKerbaSession::~TKerbaSession() {
  DestroyDatabases();
  ResetPasswordCheckHook();
  if (this == gEngineSession) {
    gEngineSession = nullptr;
    gEngineSessionEnded = true;
  }
}

// ---- Databases ----

void TKerbaSession::RegisterDatabase(TKerbaDatabase* database) {
  if (database != nullptr && std::find(databases_.begin(), databases_.end(), database) == databases_.end())
    databases_.push_back(database);
}

void TKerbaSession::UnregisterDatabase(TKerbaDatabase* database) {
  databases_.erase(std::remove(databases_.begin(), databases_.end(), database), databases_.end());
}

void TKerbaSession::DestroyDatabases() {
  // A copy: each database leaves the list as it is destroyed. Only a database
  // made by `new` can be deleted here; any other belongs to an object that
  // ends it itself.
  const std::vector<TKerbaDatabase*> databases = databases_;
  for (auto it = databases.rbegin(); it != databases.rend(); ++it) {
    if (std::find(databases_.begin(), databases_.end(), *it) == databases_.end()) continue;
    if ((*it)->HeapAllocated()) delete *it;
  }
}

// ---- Passwords ----

void TKerbaSession::AddPassword(std::string_view password) {
  if (password.empty()) return;
  auto at = std::lower_bound(passwords_.begin(), passwords_.end(), password, OrdersBefore);
  if (at != passwords_.end() && CompareTextIgnoreCase(*at, password) == 0) return;
  passwords_.insert(at, std::string(password));
}

void TKerbaSession::RemovePassword(std::string_view password) {
  auto at = std::lower_bound(passwords_.begin(), passwords_.end(), password, OrdersBefore);
  if (at != passwords_.end() && CompareTextIgnoreCase(*at, password) == 0) passwords_.erase(at);
}

bool TKerbaSession::TryPassword(TKerbaCheckBlock& block, std::string& password,
                                const std::string& candidate) {
  TKerbaCheckBlock deciphered;
  if (!TryCheckBlock(Cipher, block, candidate, deciphered)) return false;
  block = deciphered;
  password = candidate;
  return true;
}

bool TKerbaSession::AskPassword(std::string& password) {
  if (OnPassword) return OnPassword(password);
  const auto& ask = UiHooks().AskPassword;
  return ask ? ask(PasswordSubject, password) : false;
}

bool TKerbaSession::CheckPassword(TKerbaCheckBlock& block, std::string& password) {
  if (!password.empty() && TryPassword(block, password, std::string(password))) return true;
  // A copy: a handler may change the list while it is walked.
  const std::vector<std::string> remembered = passwords_;
  for (const std::string& candidate : remembered) {
    if (TryPassword(block, password, candidate)) return true;
  }
  if (RetryCount < 1) RetryCount = kDefaultRetryCount;
  std::string typed;  // keeps what the user entered last, offered again
  for (int attempt = 1; attempt <= RetryCount; ++attempt) {
    if (!AskPassword(typed)) return false;
    if (TryPassword(block, password, typed)) {
      AddPassword(typed);
      return true;
    }
    const bool mayRetry = attempt < RetryCount;
    if (OnPasswordInvalid) {
      bool flag = mayRetry;
      OnPasswordInvalid(typed, flag);
    } else if (mayRetry) {
      const auto& show = UiHooks().ShowMessage;
      if (show) show(std::string(LoadMessage(SPasswordInvalidTryAgain)));
    }
  }
  return false;
}

TKerbaSession& EngineSession() {
  static TKerbaSession session;
  gEngineSession = &session;
  return session;
}

TKerbaSession* LiveEngineSession() { return gEngineSessionEnded ? nullptr : &EngineSession(); }

namespace {
// The session exists from program start, before any component, as the engine's
// module initialisation made it.
[[maybe_unused]] TKerbaSession& gStartSession = EngineSession();
}  // namespace

}  // namespace kerba
