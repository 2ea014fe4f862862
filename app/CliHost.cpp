#include "CliHost.h"

#include "AppTexts.h"
#include "platform/TerminalPrompt.h"

namespace kavri {

TCliHost::TCliHost(std::FILE* out, std::FILE* err, bool replaceLists, std::optional<std::string> password)
    : out_(out), err_(err), replaceLists_(replaceLists), password_(std::move(password)) {}

void TCliHost::AppendLog(const std::string& line) {
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

void TCliHost::ShowMessage(TMessageKind, const std::string& text) {
  std::fprintf(err_, "%s\n", text.c_str());
  std::fflush(err_);
}

bool TCliHost::AskReplaceFile(const std::string& path) {
  if (replaceLists_) return true;
  ShowMessage(TMessageKind::mkInformation, texts::FillIn(texts::kListNotReplaced, "%1", path));
  return false;
}

bool TCliHost::AskPassword(const std::string&, std::string& password) {
  if (password_) {
    password = *password_;
    password_ = std::string();  // given once: a wrong one ends the search
    return !password.empty();
  }
  return kerba::ReadTerminalPassword(std::string(texts::kPasswordPrompt) + " ", password);
}

}  // namespace kavri
