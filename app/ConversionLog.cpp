/*
 * TConversionLog writes a UTF-8 file that starts with a byte order mark, puts the time of day
 * before each line and flushes after every call. Open must come first; until it succeeds, lines
 * are dropped. TLoggedHost passes each host call on to the real host and writes its own line to
 * the log. For questions it asks first, so that the answer can be logged. Progress watches for
 * stage changes to log when a step starts and ends, and EndProgress closes the last step.
 * DefaultLogFile picks a file name not yet taken.
 */
#include "ConversionLog.h"

#include <cerrno>
#include <ctime>
#include <fstream>
#include <filesystem>
#include <system_error>

#include "AppTexts.h"
#include "ProgressText.h"
#include "platform/Files.h"
#include "platform/FsPath.h"

namespace kavri {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The system's text files end their lines as its paths separate their
// parts: Windows (backslash) with CR LF, the others with LF.
const char* LineEnd() { return kerba::PathDelimiter() == '\\' ? "\r\n" : "\n"; }

std::tm LocalTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  // If localtime fails, the zero-initialised tm is used instead.
  if (const std::tm* converted = std::localtime(&seconds)) local = *converted;
  return local;
}

std::string TimeText(const char* format, std::chrono::system_clock::time_point when) {
  const std::tm local = LocalTime(when);
  char text[64];
  // strftime returns 0 when the text does not fit in 64 bytes, which gives an empty string.
  const size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

// Seconds with one decimal, with the decimal comma: "12,3 с".
std::string Seconds(std::chrono::steady_clock::duration duration) {
  // The value is cut down to tenths, not rounded: 12 345 ms gives 123 tenths and "12,3 с", and 99
  // ms gives "0,0 с".
  const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count() / 100;
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " с";
}

}  // namespace

std::string DefaultLogFile(const std::string& pathTo, std::chrono::system_clock::time_point now) {
  const std::string folder = kerba::PathJoin(pathTo, "Log");
  const std::string stem = "delmoconv2xto3x-" + TimeText("%Y-%m-%d-%H%M", now);
  std::string path = kerba::PathJoin(folder, stem + ".log");
  // If stem.log and stem (2).log both exist, the result is stem (3).log. Only existence is tested.
  for (int n = 2; kerba::FileExists(path); ++n) path = kerba::PathJoin(folder, stem + " (" + std::to_string(n) + ").log");
  return path;
}

TConversionLog::~TConversionLog() { Close(); }

bool TConversionLog::Open(const std::string& path, std::string& reason) {
  // Closing first drops any earlier stream. path_ is kept even when opening fails, so Path names
  // the file that was tried.
  Close();
  path_ = path;
  std::error_code error;
  const std::filesystem::path file = kerba::FsPath(path);
  // create_directories reports no error for a folder that already exists.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    reason = error.message();
    return false;
  }
  auto stream = std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc);
  if (!*stream) {
    // errno is read right after the failed open to give the reason.
    reason = std::error_code(errno, std::generic_category()).message();
    return false;
  }
  *stream << kByteOrderMark << std::flush;
  file_ = std::move(stream);
  return true;
}

void TConversionLog::Line(const std::string& text) {
  if (file_ == nullptr) return;
  // One time stamp serves every part of a multi-line text.
  const std::string time = TimeText("%H:%M:%S ", std::chrono::system_clock::now());
  size_t start = 0;
  // Because this is a do-while, an empty text still writes one line holding only the time. "a\nb"
  // becomes two lines, and a trailing "\n" adds an empty one.
  do {
    const size_t end = text.find('\n', start);
    const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    *file_ << time << part << LineEnd();
    start = end == std::string::npos ? std::string::npos : end + 1;
  } while (start != std::string::npos);
  // Flushing on every call keeps what was logged if the run fails or is stopped.
  file_->flush();
}

void TConversionLog::Close() {
  file_.reset();
}

void TLoggedHost::AppendLog(const std::string& line) {
  log_.Line(line);
  host_.AppendLog(line);
}

void TLoggedHost::ShowMessage(TMessageKind kind, const std::string& text) {
  // The line is logged before the modal message, so it is on disk while the user reads it.
  log_.Line(texts::Fill(texts::kLogMessage, {text}));
  host_.ShowMessage(kind, text);
}

bool TLoggedHost::AskReplaceFile(const std::string& path) {
  const bool replace = host_.AskReplaceFile(path);
  log_.Line(texts::Fill(replace ? texts::kLogReplaced : texts::kLogNotReplaced, {path}));
  return replace;
}

bool TLoggedHost::AskPassword(const std::string& prompt, std::string& password) {
  // The prompt, never the answer.
  log_.Line(texts::Fill(texts::kLogPasswordAsked, {prompt}));
  // Only the prompt is logged; the password filled in is not.
  return host_.AskPassword(prompt, password);
}

bool TLoggedHost::AskPartialConversion(const std::string& question) {
  const bool yes = host_.AskPartialConversion(question);
  log_.Line(texts::Fill(texts::kLogQuestion, {question, yes ? texts::kYes : texts::kNo}));
  return yes;
}

std::optional<std::string> TLoggedHost::ChooseTableCopy(const std::string& table, const std::string& installed,
                                                        const std::string& copy) {
  const std::optional<std::string> chosen = host_.ChooseTableCopy(table, installed, copy);
  log_.Line(chosen ? texts::Fill(texts::kLogTableCopyChosen, {*chosen}) : texts::kLogTableCopyNotChosen);
  return chosen;
}

bool TLoggedHost::Progress(TProgressStage stage, int64_t done, int64_t total) {
  // Repeated calls for the same stage log nothing. A new stage ends the previous step first. Its
  // name is the progress text up to ':', or the whole text when there is no colon.
  if (stage_ != stage) {
    EndStep();
    stage_ = stage;
    const std::string text = ProgressText(stage, 0, total);
    stepName_ = text.substr(0, text.find(':'));
    stepStart_ = std::chrono::steady_clock::now();
    log_.Line(texts::Fill(texts::kLogStepStarted, {stepName_}));
  }
  return host_.Progress(stage, done, total);
}

void TLoggedHost::EndProgress() {
  EndStep();
  host_.EndProgress();
}

void TLoggedHost::EndStep() {
  // Resetting stage_ means a second EndProgress logs no second end line.
  if (!stage_) return;
  log_.Line(texts::Fill(texts::kLogStepEnded, {stepName_, Seconds(std::chrono::steady_clock::now() - stepStart_)}));
  stage_.reset();
}

}  // namespace kavri
