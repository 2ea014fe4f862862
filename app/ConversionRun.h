// The conversion run: the Kavri 2.x catalogue table moved into the empty Kavri
// 3.x table, its pictures exported as files, its lists copied.
//
// Written once and driven by the window (OK or Enter) and by the command line,
// each through its TConversionHost. The checks of the inputs are the only
// failures the run reports itself. Any other error closes both tables, so that
// records appended in memory are dropped and the next run starts from the files
// as they are, enables the inputs again and leaves the run as an exception for
// the caller's general error display; the log shows how far the run got and,
// for an error on a record, which record it was.
#pragma once

#include <cstdint>
#include <string>

#include "ConversionHost.h"

namespace kavri {

class TConversionTable;

enum class TRunResult {
  rrDone,     // "Работа завершена." was shown
  rrRefused,  // a check refused the run; its message was shown
  rrStopped,  // the user stopped the run; the log says what was written
};

class TConversionRun {
 public:
  TConversionRun(TConversionHost& host, TConversionTable& tableFrom, TConversionTable& tableTo);

  TRunResult Execute(const TConversionInputs& inputs);

 private:
  bool CheckInputs();
  TRunResult Convert();
  void OpenTables();
  bool CheckImageFolderFits();
  void CopyRecords();
  void CopyRecord();
  void ExportImages();
  void ExportImage(int n);
  void SaveNewTable();
  void Progress(TProgressStage stage, int64_t done, int64_t total);
  void LogFailedRecord(int64_t number);
  void LogStopped();
  void CloseTables();
  void CleanUp();

  TConversionHost& host_;
  TConversionTable& from_;
  TConversionTable& to_;
  TConversionInputs inputs_;
  std::string fromTablePath_;
  std::string toTablePath_;
  TProgressStage stage_ = TProgressStage::psReadOld;
  bool stopAsked_ = false;
  int64_t imagesWritten_ = 0;
};

}  // namespace kavri
