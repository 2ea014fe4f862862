// The conversion run's host on the command line: the log to standard output
// line by line as it is written, messages to standard error, and the progress
// as one updating line on standard error when that is a terminal.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "ConversionHost.h"

namespace kavri {

class TCliHost : public TConversionHost {
 public:
  // password: given on the command line; it is offered once, and a wrong one
  // is not asked for again. Without it the terminal is asked when standard
  // input is one. progressLine: err is a terminal that shows the progress.
  // interrupted: whether the user pressed Ctrl-C; the run then stops.
  TCliHost(std::FILE* out, std::FILE* err, bool replaceLists, std::optional<std::string> password,
           bool progressLine = false, std::function<bool()> interrupted = nullptr);

  void ClearLog() override {}
  void AppendLog(const std::string& line) override;
  void ShowMessage(TMessageKind kind, const std::string& text) override;
  void MoveFocus(TFocusTarget) override {}
  void Block(bool) override {}
  void ResetInputs() override {}
  bool AskReplaceFile(const std::string& path) override;
  bool AskPassword(const std::string& tableName, std::string& password) override;
  // False once the user pressed Ctrl-C.
  bool Progress(TProgressStage stage, int64_t done, int64_t total) override;
  void EndProgress() override;
  // By TableCopy: "installed" or "virtualstore"; otherwise the run is
  // refused with a message that names both files.
  std::optional<std::string> ChooseTableCopy(const std::string& table, const std::string& installed,
                                             const std::string& copy) override;

  // The --table-copy of the command line; empty when none was given.
  std::string TableCopy;

 private:
  void ClearProgressLine();

  std::FILE* out_;
  std::FILE* err_;
  bool replaceLists_;
  std::optional<std::string> password_;
  bool commandLinePasswordGiven_ = false;
  bool progressLine_;
  std::function<bool()> interrupted_;
  bool progressShown_ = false;
  std::string lastProgress_;
  std::chrono::steady_clock::time_point lastProgressTime_;
};

}  // namespace kavri
