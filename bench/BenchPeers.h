// What the benchmarks that print a peer beside ours share: a reporter that
// keeps each run's CPU time, and the run of a DuckDB script of bench/duckdb
// (installed by scripts/setup-bench) over a CSV file.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kerba::bench {

// Keeps the CPU time per iteration of every run, in milliseconds, by name.
class TCapturingReporter : public benchmark::ConsoleReporter {
 public:
  TCapturingReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      if (run.iterations <= 0) continue;
      const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
      cpuMs[run.benchmark_name()] = seconds * 1e3;
    }
    ConsoleReporter::ReportRuns(reports);
  }
  std::map<std::string, double> cpuMs;
};

// Runs node on bench/duckdb/<script> with the CSV file and returns its output
// lines; empty, with why filled, when DuckDB is not installed or the script
// failed. benchDir is the bench folder of the sources.
inline std::vector<std::string> RunDuckDbScript(const std::string& benchDir, const char* script,
                                                const std::string& csv, std::string& why) {
  std::vector<std::string> lines;
  if (!std::filesystem::exists(benchDir + "/duckdb/node_modules/@duckdb/node-api")) {
    why = "not installed (scripts/setup-bench)";
    return lines;
  }
  const std::string command = "node '" + benchDir + "/duckdb/" + script + "' '" + csv + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    why = "node did not start";
    return lines;
  }
  char line[512];
  std::string output;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    output += line;
    lines.emplace_back(line);
  }
  if (pclose(pipe) != 0 || lines.empty()) {
    why = "failed: " + output;
    lines.clear();
  }
  return lines;
}

}  // namespace kerba::bench
