// The conversion run: the Kavri 2.x catalogue table moved into the empty Kavri
// 3.x table, its pictures exported as files, its lists copied.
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

#include "ConversionHost.h"
#include "ConversionTable.h"
#include "TargetChecks.h"
#include "VirtualStore.h"
#include "platform/Exceptions.h"

namespace kavri {

enum class TRunResult {
  rrDone,     // "Работа завершена." was shown
  rrRefused,  // a check refused the run; its message was shown
  rrStopped,  // the user stopped the run; the log says what was written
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

  TRunResult Execute(const TConversionInputs& inputs);

  // The room on the volume of a folder; the system's answer unless a test
  // sets another.
  std::function<std::optional<TVolumeSpace>(const std::string& folder)> VolumeSpaceOf = VolumeSpace;
  // Program Files and the VirtualStore; the system's unless a test sets others.
  TVirtualStoreFolders VirtualStoreFolders = SystemVirtualStoreFolders();

 private:
  // What the run is doing, for the text of an error.
  enum class TPhase { phChecks, phOpenOld, phOpenNew, phCopy, phSave, phLists };
  // What the old records need of the targets, found before anything is written.
  struct TNeeds {
    size_t LongestRegN = 0;
    int64_t Pictures = 0;
    uint64_t PictureBytes = 0;
  };

  bool CheckInputs();
  // A table file under Program Files that also has a VirtualStore copy: the
  // host chooses which path the run takes. False when the run is to end.
  bool ChooseTableCopy(const char* table, std::string& path);
  TRunResult Convert();
  void OpenTables();
  void OpenTable(TConversionTable& table, TPhase phase);
  TNeeds LookAtOldRecords();
  bool CheckImageFolderFits(const TNeeds& needs);
  bool CheckTargets(const TNeeds& needs);
  bool Refuse(const std::string& message, TFocusTarget focus);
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

  TConversionHost& host_;
  TConversionTable& from_;
  TConversionTable& to_;
  TConversionInputs inputs_;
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
