// The conversion run's host on the command line: the log to standard output
// line by line as it is written, messages to standard error.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "ConversionHost.h"

namespace kavri {

class TCliHost : public TConversionHost {
 public:
  // password: given on the command line; it is offered once, and a wrong one
  // is not asked for again. Without it the terminal is asked when standard
  // input is one.
  TCliHost(std::FILE* out, std::FILE* err, bool replaceLists, std::optional<std::string> password);

  void ClearLog() override {}
  void AppendLog(const std::string& line) override;
  void ShowMessage(TMessageKind kind, const std::string& text) override;
  void MoveFocus(TFocusTarget) override {}
  void Block(bool) override {}
  void ResetInputs() override {}
  bool AskReplaceFile(const std::string& path) override;
  bool AskPassword(const std::string& tableName, std::string& password) override;

 private:
  std::FILE* out_;
  std::FILE* err_;
  bool replaceLists_;
  std::optional<std::string> password_;
};

}  // namespace kavri
