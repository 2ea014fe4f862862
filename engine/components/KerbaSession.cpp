#include "components/KerbaSession.h"

#include <algorithm>

#include "components/KerbaConst.h"
#include "platform/Cp1251.h"
#include "platform/UiHooks.h"

namespace kerba {

namespace {

constexpr int kDefaultRetryCount = 3;

bool OrdersBefore(const std::string& a, std::string_view b) {
  return CompareTextIgnoreCase(a, b) < 0;
}

}  // namespace

TKerbaSession::TKerbaSession() {
  // While the session exists, every record store finds passwords through it.
  PasswordCheckHook() = [this](TKerbaCheckBlock& block, std::string& password) {
    return CheckPassword(block, password);
  };
}

TKerbaSession::~TKerbaSession() { ResetPasswordCheckHook(); }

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
  return ask ? ask(std::string(), password) : false;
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
      if (show) show(SPasswordInvalidTryAgain);
    }
  }
  return false;
}

TKerbaSession& EngineSession() {
  static TKerbaSession session;
  return session;
}

namespace {
// The session exists from program start, before any component, as the engine's
// module initialisation made it.
[[maybe_unused]] TKerbaSession& gStartSession = EngineSession();
}  // namespace

}  // namespace kerba
