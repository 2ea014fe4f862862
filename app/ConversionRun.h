// The conversion run: the Kavri 2.x catalogue table moved into the empty Kavri
// 3.x table, its pictures exported as files, its lists copied.
//
// A run goes in three phases: it reads both tables, makes every check that
// must pass before anything is written (and looks at every old record), and
// then writes. The check that changes nothing (rmCheck) makes the first two
// and sums up what it found, every problem at once; the proof (rmVerify, and
// at the end of every conversion) compares the new catalogue read back from
// disk with the old one. Each of them keeps its log on disk
// (ConversionLog.h).
//
// Written once and driven by the window (OK or Enter) and by the command line,
// each through its TConversionHost. Once both tables are read, and before
// anything is written, the run checks that the new table's folder and the
// image folder take files and that their volumes have room for the pictures
// and the table. The checks are the only failures the run reports itself. Any
// other error closes both tables, so that records appended in memory are
// dropped and the next run starts from the files as they are, enables the
// inputs again, writes to the log what failed and why, whether the new table
// was written and how many picture files were left where, and leaves the run
// as an EConversionError (in Russian, naming the table or folder) for the
// caller's general error display; the framework's silent abort (EAbort) ends
// the run the same way and goes on as it came, to be shown by nobody.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "ConversionCheck.h"
#include "ConversionFindings.h"
#include "ConversionHost.h"
#include "ConversionLog.h"
#include "ConversionTable.h"
#include "TargetChecks.h"
#include "VirtualStore.h"
#include "platform/Exceptions.h"

namespace kavri {

enum class TRunResult {
  rrDone,         // "Работа завершена." was shown; a check or proof found nothing
  rrRefused,      // a check refused the run (or the check found what would refuse it)
  rrStopped,      // the user stopped the run; the log says what was written
  rrWarnings,     // a check or proof found warnings only
  rrDifferences,  // the proof found the new catalogue differing from the old
};

enum class TRunMode {
  rmConvert,  // the conversion, proved at its end
  rmCheck,    // every check a conversion makes before writing; writes nothing but its log
  rmVerify,   // the proof alone, on an installation converted before
};

struct TRunOptions {
  TRunMode Mode = TRunMode::rmConvert;
  // A damaged old table: convert the records that can be read without
  // asking (the check then counts the damage as a warning).
  bool Partial = false;
  // The log's file; empty: the new installation's Log folder.
  std::string LogFile;
  // The proof at the end of a conversion.
  bool Verify = true;
};

// The error that ended a run: what the run was doing, on which table, file or
// folder, and the engine's reason (code page 1251, as every engine message).
class EConversionError : public kerba::Exception {
 public:
  using kerba::Exception::Exception;
};

class TConversionRun {
 public:
  TConversionRun(TConversionHost& host, TConversionTable& tableFrom, TConversionTable& tableTo);

  TRunResult Execute(const TConversionInputs& inputs, const TRunOptions& options = {});
  // The file the last Execute logged to; empty when it kept no log (its
  // inputs were refused, or the file could not be made).
  const std::string& LogFile() const { return logFile_; }
  // What the last check or proof found.
  const TFindings& Findings() const { return findings_; }

  // The room on the volume of a folder; the system's answer unless a test
  // sets another.
  std::function<std::optional<TVolumeSpace>(const std::string& folder)> VolumeSpaceOf = VolumeSpace;
  // Program Files and the VirtualStore; the system's unless a test sets others.
  TVirtualStoreFolders VirtualStoreFolders = SystemVirtualStoreFolders();

 private:
  // What the run is doing, for the text of an error.
  enum class TPhase { phChecks, phOpenOld, phOpenNew, phCopy, phSave, phLists, phProof };
  // What the old records need of the targets, found before anything is written.
  using TNeeds = TOldRecordsNeeds;
  // The room the targets need and have, as the last check found it.
  struct TRoom {
    uint64_t Needed = 0;
    std::optional<TVolumeSpace> Space;
    std::string Folder;
  };

  // A check's refusal: its message, and where the focus goes after it.
  struct TRefusal {
    std::string Message;
    std::optional<TFocusTarget> Focus;
  };

  bool CheckInputs();
  // A table file under Program Files that also has a VirtualStore copy: the
  // host chooses which path the run takes. False when the run is to end.
  bool ChooseTableCopy(const char* table, std::string& path);
  void OpenLog();
  void FinishLog();
  TRunResult Dispatch();
  TRunResult Convert();
  TRunResult Check();
  TRunResult Verify();
  // Phase 1: both tables read (the old one as far as it can be read).
  void ReadTables();
  // Phase 2: every check before anything is written; all of them when
  // collectAll, else up to the first refusal. The refusals and warnings go
  // to findings_; the first refusal is returned.
  std::optional<TRefusal> PreWriteChecks(bool collectAll);
  std::optional<TRefusal> CheckDamage(bool collectAll);
  std::optional<TRefusal> CheckImageFolderFits(const TNeeds& needs);
  std::optional<TRefusal> CheckTargets(const TNeeds& needs);
  TRunResult Refuse(const TRefusal& refusal);
  void LogFindings(const TFindings& findings);
  void LogCheckSummary();
  // Phase 3: the records, the new table, the lists; then the proof.
  void Write();
  bool Prove();
  void CopyRecords();
  void CopyRecord();
  void ExportImages();
  void ExportImage(int n);
  void SaveNewTable();
  void TableProgress(TPhase table, TTableStep step, int64_t done, int64_t total);
  void Progress(TProgressStage stage, int64_t done, int64_t total);
  void StopIfAsked();
  // The error's text for the user: what the run was doing, and reason.
  std::string ErrorText(const std::string& reason, const std::optional<std::string>& regN) const;
  std::optional<std::string> CurrentRegN();
  void LogWhatWasLeft();
  void CloseTables();
  void CleanUp();

  TConversionLog log_;
  TLoggedHost logged_;
  // Every call of the run goes to the host through the log.
  TConversionHost& host_;
  TConversionTable& from_;
  TConversionTable& to_;
  TConversionInputs inputs_;
  TRunOptions options_;
  std::string logFile_;
  bool logFinished_ = true;
  TFindings findings_;
  TNeeds needs_;
  std::vector<TRoom> room_;
  std::string damage_;  // why reading the old table stopped early (UTF-8); empty when it was read whole
  int64_t readable_ = 0;
  // What a partial conversion left out; said by the run and by its proof.
  std::optional<std::string> leftOut_;
  bool proofDiffers_ = false;
  std::string fromTablePath_;
  std::string toTablePath_;
  TPhase phase_ = TPhase::phChecks;
  bool stopAsked_ = false;
  TFocusTarget focusAfterRefusal_ = TFocusTarget::ftImg;
  bool tableWritten_ = false;
  int64_t recordsCopied_ = 0;
  std::unordered_set<std::string> imagesWritten_;  // the picture files written
};

}  // namespace kavri
