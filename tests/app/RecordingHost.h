// A conversion host that records everything the run asks of it.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ConversionHost.h"

namespace kavri::test {

struct RecordedMessage {
  TMessageKind kind;
  std::string text;
  bool operator==(const RecordedMessage&) const = default;
};

class RecordingHost : public TConversionHost {
 public:
  std::vector<std::string> log;
  std::vector<RecordedMessage> messages;
  std::vector<TFocusTarget> focus;
  std::vector<bool> blocks;  // the values Block was called with, in order
  int clears = 0;
  int resets = 0;
  std::vector<std::string> replaceQuestions;
  bool replaceAnswer = true;
  std::vector<std::string> passwordAnswers;  // given in turn; then the user cancels
  int passwordQuestions = 0;
  std::vector<std::string> passwordPrompts;
  struct Step {
    TProgressStage stage;
    int64_t done;
    int64_t total;
    bool operator==(const Step&) const = default;
  };
  std::vector<Step> progress;
  int progressEnds = 0;
  // The user asks to stop at the first progress step that this says yes to.
  std::function<bool(const Step&)> stopAt;

  // The tables that were there twice (name, installed, copy), and the answer:
  // "copy", "installed", or empty to end the run.
  std::vector<std::vector<std::string>> tableCopies;
  std::string tableCopyAnswer;

  std::optional<std::string> ChooseTableCopy(const std::string& table, const std::string& installed,
                                             const std::string& copy) override {
    tableCopies.push_back({table, installed, copy});
    if (tableCopyAnswer == "copy") return copy;
    if (tableCopyAnswer == "installed") return installed;
    return std::nullopt;
  }
  void ClearLog() override {
    ++clears;
    log.clear();
  }
  void AppendLog(const std::string& line) override { log.push_back(line); }
  void ShowMessage(TMessageKind kind, const std::string& text) override { messages.push_back({kind, text}); }
  void MoveFocus(TFocusTarget target) override { focus.push_back(target); }
  void Block(bool enabled) override { blocks.push_back(enabled); }
  void ResetInputs() override { ++resets; }
  bool AskReplaceFile(const std::string& path) override {
    replaceQuestions.push_back(path);
    return replaceAnswer;
  }
  bool AskPassword(const std::string& prompt, std::string& password) override {
    passwordPrompts.push_back(prompt);
    if (passwordQuestions >= static_cast<int>(passwordAnswers.size())) return false;
    password = passwordAnswers[passwordQuestions++];
    return true;
  }
  bool Progress(TProgressStage stage, int64_t done, int64_t total) override {
    progress.push_back({stage, done, total});
    return !(stopAt && stopAt(progress.back()));
  }
  void EndProgress() override { ++progressEnds; }
  bool Reported(const Step& step) const { return std::find(progress.begin(), progress.end(), step) != progress.end(); }
};

}  // namespace kavri::test
