// What the conversion run needs of whoever runs it.
//
// The run is written once and driven by two front ends: the window, which shows
// message boxes, moves the focus and disables its inputs, and the command line,
// which prints. Both implement this interface. Every text here is UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kavri {

// The three folders and the ticked lists, as the user gave them.
struct TConversionInputs {
  std::string PathFrom;  // installation folder of Kavri v2.x
  std::string PathImg;   // folder that receives the image files
  std::string PathTo;    // installation folder of Kavri v3.x
  bool ListFrom = false;
  bool ListForma = false;
  bool ListKol = false;
};

enum class TMessageKind {
  mkError,        // caption "Ошибка", error icon
  mkInformation,  // caption "Сообщение", information icon
  mkPlain,        // the engine's own messages: the application's title, no icon
  // A wrong password between two attempts, naming the table; shown as mkPlain.
  mkPasswordInvalid,
};

// The long steps of a run, in the order they come.
enum class TProgressStage {
  psReadOld,      // reading the old table file (bytes done of the file's size)
  psDecipherOld,  // deciphering a protected old table (bytes done of the enciphered bytes)
  psParseOld,     // reading the old table's records (done of total records)
  psReadNew,      // reading the new table file (bytes)
  psDecipherNew,  // deciphering a protected new table (bytes)
  psParseNew,    // reading the new table's records
  psCheck,       // looking at the old records before anything is written
  psCopy,        // copying records (done of total records)
  psWrite,       // writing the new table file (done is a percentage)
  psProof,       // the proof after a run: records compared (done of total)
};

// Thrown by a host from any of its calls to stop the run at once, as the
// user asked (Ctrl-C at a prompt); the run ends as a stopped run.
struct ERunStopped {};

// Controls that the run moves the focus to.
enum class TFocusTarget { ftFrom, ftImg, ftTo, ftCancel };

class TConversionHost {
 public:
  virtual ~TConversionHost() = default;

  virtual void ClearLog() = 0;
  virtual void AppendLog(const std::string& line) = 0;
  // A modal message with one OK button; returns when the user has seen it.
  virtual void ShowMessage(TMessageKind kind, const std::string& text) = 0;
  virtual void MoveFocus(TFocusTarget target) = 0;
  // Enables (true) or disables (false) the inputs for the time of a run.
  virtual void Block(bool enabled) = 0;
  // After a finished run: the list boxes unticked, the two installation paths cleared.
  virtual void ResetInputs() = 0;
  // Whether an existing file may be replaced by a copy of the same name.
  virtual bool AskReplaceFile(const std::string& path) = 0;
  // The password of a protected table; prompt names the table. False when
  // the user gives none.
  virtual bool AskPassword(const std::string& prompt, std::string& password) = 0;
  // Progress of a long step: done of total. Returns false when the user has
  // asked to stop the run; the run stops at once while a table is read, and
  // between records while they are copied. A stop asked for while the new
  // table is being written takes effect once it is written.
  virtual bool Progress(TProgressStage stage, int64_t done, int64_t total) = 0;
  // The run's long work is over (finished, refused, stopped or failed).
  virtual void EndProgress() = 0;
  // A table file (table: "delmo2table.d") is there twice: installed under
  // Program Files and as Windows' VirtualStore copy of it, which the old
  // program read and wrote. The path of the one to use, or nullopt when the
  // run is not to go on (the host has told the user why).
  virtual std::optional<std::string> ChooseTableCopy(const std::string& table, const std::string& installed,
                                                     const std::string& copy) = 0;
  // The old table is damaged: whether to convert the records that could be
  // read (question says how many and where the damage is). The answer
  // expected of a host that cannot ask is No.
  virtual bool AskPartialConversion(const std::string& question) {
    (void)question;
    return false;
  }
  // The run's log was written to this file (UTF-8 path); told once the run
  // or check has ended, however it ended.
  virtual void LogFileWritten(const std::string& path) { (void)path; }
};

}  // namespace kavri
