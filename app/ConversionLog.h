// The log of a run or a check kept on disk: every line the window's log shows,
// each with its time, the messages shown, each step's time, and a header
// with the program's version, the folders and the options. It lies in the
// new installation's folder Log (delmoconv2xto3x-YYYY-MM-DD-HHMM.log) unless
// the command line names another file; UTF-8 with a byte order mark, lines
// ended as the system's text files end them. It is written line by line, so
// that a run that fails or is stopped keeps what it logged. Passwords never
// reach it: the host's password prompt is logged, the answer is not.
#pragma once

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "ConversionHost.h"

namespace kavri {

// The file of the log: Log/delmoconv2xto3x-YYYY-MM-DD-HHMM.log in the new
// installation, with " (2)", " (3)"... before the extension when a log of the
// same minute exists.
std::string DefaultLogFile(const std::string& pathTo, std::chrono::system_clock::time_point now);

class TConversionLog {
 public:
  TConversionLog() = default;
  ~TConversionLog();
  TConversionLog(const TConversionLog&) = delete;
  TConversionLog& operator=(const TConversionLog&) = delete;

  // Creates (or replaces) the file and its folder and writes the byte order
  // mark. False with the reason (UTF-8) when it cannot; the log then stays
  // closed and its lines go nowhere.
  bool Open(const std::string& path, std::string& reason);
  bool IsOpen() const { return file_ != nullptr; }
  // The file's path as given to Open; empty before.
  const std::string& Path() const { return path_; }
  // One line (UTF-8; a line break inside starts another line), after the
  // time of day; written through at once.
  void Line(const std::string& text);
  void Close();

 private:
  std::unique_ptr<std::ofstream> file_;
  std::string path_;
};

// The run's host as the run sees it: everything goes on to the real host,
// and the log lines, messages, questions and steps are also written to the
// log file when one is open.
class TLoggedHost : public TConversionHost {
 public:
  TLoggedHost(TConversionHost& host, TConversionLog& log) : host_(host), log_(log) {}

  void ClearLog() override { host_.ClearLog(); }
  void AppendLog(const std::string& line) override;
  void ShowMessage(TMessageKind kind, const std::string& text) override;
  void MoveFocus(TFocusTarget target) override { host_.MoveFocus(target); }
  void Block(bool enabled) override { host_.Block(enabled); }
  void ResetInputs() override { host_.ResetInputs(); }
  bool AskReplaceFile(const std::string& path) override;
  bool AskPassword(const std::string& prompt, std::string& password) override;
  bool AskPartialConversion(const std::string& question) override;
  std::optional<std::string> ChooseTableCopy(const std::string& table, const std::string& installed,
                                             const std::string& copy) override;
  bool Progress(TProgressStage stage, int64_t done, int64_t total) override;
  void EndProgress() override;
  void LogFileWritten(const std::string& path) override { host_.LogFileWritten(path); }
  // A line for the file alone (the header, a step's time).
  void FileLine(const std::string& line) { log_.Line(line); }

 private:
  void EndStep();

  TConversionHost& host_;
  TConversionLog& log_;
  std::optional<TProgressStage> stage_;
  std::string stepName_;
  std::chrono::steady_clock::time_point stepStart_;
};

}  // namespace kavri
