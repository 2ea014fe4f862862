// The converter without a window: the same conversion run, driven by options,
// also as the check that changes nothing (--check) and the proof (--verify).
//   0    the work is done ("Работа завершена."); a check or proof found nothing
//   1    the inputs were refused (the reason on standard error); a check found
//        what would refuse the conversion
//   2    the run stopped on an error (the error on standard error)
//   3    the proof (after a conversion, or --verify) found differences
//   4    a check or proof found warnings only
//   130  the user stopped the run with Ctrl-C (the log says what was left)
#include <cstdio>
#include <exception>

#include "CliHost.h"
#include "CliInterrupt.h"
#include "CliOptions.h"
#include "ConversionRun.h"
#include "EngineTextsRu.h"
#include "KerbaConversionTable.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/ProgramStart.h"

namespace {

constexpr int kInterruptedStatus = 130;
constexpr int kDifferencesStatus = 3;
constexpr int kWarningsStatus = 4;

int Run(const kavri::TCliOptions& options) {
  kavri::TCliHost host(stdout, stderr, options.ReplaceLists, options.Password,
                       kerba::IsTerminal(kerba::TStandardStream::ssError), kavri::Interrupted);
  host.TableCopy = options.TableCopy;
  const auto tableFrom = kavri::CreateKerbaConversionTable("DatabaseFrom", "TableFrom");
  const auto tableTo = kavri::CreateKerbaConversionTable("DatabaseTo", "TableTo");
  try {
    kavri::TConversionRun run(host, *tableFrom, *tableTo);
    kavri::TRunOptions runOptions;
    runOptions.Mode = options.Check    ? kavri::TRunMode::rmCheck
                      : options.Verify ? kavri::TRunMode::rmVerify
                                       : kavri::TRunMode::rmConvert;
    runOptions.Partial = options.Partial;
    runOptions.LogFile = options.LogFile.empty() ? std::string() : kavri::AbsoluteFolder(options.LogFile);
    switch (run.Execute(options.Inputs, runOptions)) {
      case kavri::TRunResult::rrDone:
        return 0;
      case kavri::TRunResult::rrRefused:
        return 1;
      case kavri::TRunResult::rrStopped:
        return kavri::Interrupted() ? kInterruptedStatus : 2;
      case kavri::TRunResult::rrDifferences:
        return kDifferencesStatus;
      case kavri::TRunResult::rrWarnings:
        return kWarningsStatus;
    }
  } catch (const kerba::Exception& e) {
    std::fprintf(stderr, "%s\n", kerba::Cp1251ToUtf8(e.Message).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  return kavri::Interrupted() ? kInterruptedStatus : 2;
}

}  // namespace

int main(int argc, char** argv) {
  kerba::TProgramArguments arguments(argc, argv);
  kavri::InstallRussianEngineTexts();
  kavri::TCliOptions options;
  std::string error;
  if (!kavri::ParseCliOptions(arguments.Count(), arguments.Values(), options, error)) {
    std::fprintf(stderr, "delmoconv2xto3x-cli: %s\n\n%s", error.c_str(), kavri::CliUsage().c_str());
    return 1;
  }
  if (options.Help) {
    std::fputs(kavri::CliUsage().c_str(), stdout);
    return 0;
  }
  // The stored picture paths are read by Kavri 3.x, which does not run in
  // this working folder.
  options.Inputs.PathImg = kavri::AbsoluteFolder(options.Inputs.PathImg);
  kavri::CatchInterrupt();
  const int status = Run(options);
  if (argc == 1)
    std::fprintf(stderr, "\n%sПодробнее: delmoconv2xto3x-cli --help\n", kavri::CliUsageLine().c_str());
  return status;
}
