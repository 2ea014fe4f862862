// The converter without a window: the same conversion run, driven by options.
//   0  the work is done ("Работа завершена.")
//   1  the inputs were refused (the reason on standard error)
//   2  the run stopped on an error (the error on standard error)
#include <cstdio>
#include <exception>

#include "CliHost.h"
#include "CliOptions.h"
#include "ConversionRun.h"
#include "KerbaConversionTable.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"

namespace {

int Run(const kavri::TCliOptions& options) {
  kavri::TCliHost host(stdout, stderr, options.ReplaceLists, options.Password);
  const auto tableFrom = kavri::CreateKerbaConversionTable("DatabaseFrom", "TableFrom");
  const auto tableTo = kavri::CreateKerbaConversionTable("DatabaseTo", "TableTo");
  try {
    kavri::TConversionRun run(host, *tableFrom, *tableTo);
    return run.Execute(options.Inputs) == kavri::TRunResult::rrDone ? 0 : 1;
  } catch (const kerba::Exception& e) {
    std::fprintf(stderr, "%s\n", kerba::Cp1251ToUtf8(e.Message).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  kavri::TCliOptions options;
  std::string error;
  if (!kavri::ParseCliOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "delmoconv2xto3x-cli: %s\n\n%s", error.c_str(), kavri::CliUsage().c_str());
    return 1;
  }
  if (options.Help) {
    std::fputs(kavri::CliUsage().c_str(), stdout);
    return 0;
  }
  return Run(options);
}
