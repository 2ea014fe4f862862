#include "CliHost.h"

#include <algorithm>

#include "AppTexts.h"
#include "ProgressText.h"
#include "platform/TerminalPrompt.h"

namespace kavri {
namespace {

constexpr char kWrongCommandLinePassword[] = "Пароль, указанный в --password, неверен.";
// The progress line is redrawn at most this often, and at every change of step.
constexpr std::chrono::milliseconds kProgressInterval(100);
constexpr int kBarWidth = 20;

}  // namespace

TCliHost::TCliHost(std::FILE* out, std::FILE* err, bool replaceLists, std::optional<std::string> password,
                   bool progressLine, std::function<bool()> interrupted)
    : out_(out),
      err_(err),
      replaceLists_(replaceLists),
      password_(std::move(password)),
      progressLine_(progressLine),
      interrupted_(interrupted ? std::move(interrupted) : [] { return false; }) {}

std::optional<std::string> TCliHost::ChooseTableCopy(const std::string& table, const std::string& installed,
                                                      const std::string& copy) {
  if (TableCopy == "installed") return installed;
  if (TableCopy == "virtualstore") return copy;
  ShowMessage(TMessageKind::mkError, texts::Fill(texts::kTableCopyCli, {table, installed, copy}));
  return std::nullopt;
}

void TCliHost::AppendLog(const std::string& line) {
  ClearProgressLine();
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

void TCliHost::ShowMessage(TMessageKind kind, const std::string& text) {
  ClearProgressLine();
  // There is no second try for a password given on the command line.
  const bool wrongGivenPassword = kind == TMessageKind::mkPasswordInvalid && commandLinePasswordGiven_;
  std::fprintf(err_, "%s\n", wrongGivenPassword ? kWrongCommandLinePassword : text.c_str());
  std::fflush(err_);
}

bool TCliHost::AskReplaceFile(const std::string& path) {
  if (replaceLists_) return true;
  ShowMessage(TMessageKind::mkInformation, texts::FillIn(texts::kListNotReplaced, "%1", path));
  return false;
}

bool TCliHost::AskPassword(const std::string& prompt, std::string& password) {
  if (password_) {
    if (commandLinePasswordGiven_) return false;  // a wrong one ends the search
    commandLinePasswordGiven_ = true;
    password = *password_;
    return !password.empty();
  }
  ClearProgressLine();
  if (interrupted_()) throw ERunStopped();
  const bool given = kerba::ReadTerminalPassword(prompt + " ", password);
  // Ctrl-C at the prompt stops the run; it is no wrong password.
  if (interrupted_()) throw ERunStopped();
  return given;
}

bool TCliHost::Progress(TProgressStage stage, int64_t done, int64_t total) {
  if (interrupted_()) return false;
  if (!progressLine_) return true;
  std::string text = ProgressText(stage, done, total);
  if (text == lastProgress_) return true;
  const auto now = std::chrono::steady_clock::now();
  const bool stepChanged = lastProgress_.empty() || text.compare(0, text.find(':'), lastProgress_, 0,
                                                                 lastProgress_.find(':')) != 0;
  if (!stepChanged && done != total && now - lastProgressTime_ < kProgressInterval) return true;
  lastProgress_ = text;
  lastProgressTime_ = now;
  const int64_t filled = total > 0 ? std::clamp<int64_t>(done * kBarWidth / total, 0, kBarWidth) : 0;
  std::string bar = " [" + std::string(static_cast<size_t>(filled), '#') +
                    std::string(static_cast<size_t>(kBarWidth - filled), ' ') + "]";
  // Back to the line's start, the text, and the rest of the line cleared.
  std::fprintf(err_, "\r%s%s\033[K", text.c_str(), bar.c_str());
  std::fflush(err_);
  progressShown_ = true;
  return true;
}

void TCliHost::EndProgress() { ClearProgressLine(); }

void TCliHost::ClearProgressLine() {
  if (!progressShown_) return;
  std::fputs("\r\033[K", err_);
  std::fflush(err_);
  progressShown_ = false;
  lastProgress_.clear();  // the next step is drawn at once
}

}  // namespace kavri
