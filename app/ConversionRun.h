// The conversion run: the Kavri 2.x catalogue table moved into the empty Kavri
// 3.x table, its pictures exported as files, its lists copied.
//
// Written once and driven by the window (OK or Enter) and by the command line,
// each through its TConversionHost. The checks of the inputs are the only
// failures the run reports itself; any other error leaves the run where it
// happened, as an exception, with the log showing how far it got and the
// inputs still disabled, for the caller's general error display.
#pragma once

#include <string>

#include "ConversionHost.h"

namespace kavri {

class TConversionTable;

enum class TRunResult {
  rrDone,     // "Работа завершена." was shown
  rrRefused,  // a check refused the run; its message was shown
};

class TConversionRun {
 public:
  TConversionRun(TConversionHost& host, TConversionTable& tableFrom, TConversionTable& tableTo);

  TRunResult Execute(const TConversionInputs& inputs);

 private:
  bool CheckInputs();
  void OpenTables();
  void CopyRecords();
  void ExportImages();
  void ExportImage(int n);
  void CleanUp();

  TConversionHost& host_;
  TConversionTable& from_;
  TConversionTable& to_;
  TConversionInputs inputs_;
  std::string fromTablePath_;
  std::string toTablePath_;
};

}  // namespace kavri
