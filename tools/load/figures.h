// The figures make load gathers on the caller's side, and its report.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "load/ledger.h"
#include "load/options.h"

namespace wmbls {

struct Samples {
  std::vector<double> values;
  void Add(double value) { values.push_back(value); }
  double Quantile(double q);
};

struct LoadFigures {
  int visits = 0, killed = 0, hungUp = 0, settled = 0, sales = 0, salesInLoad = 0;
  int handOvers = 0;
  double loadSeconds = 0, drainSeconds = 0;
  Samples echo, cpu, pss;
  std::string fileCosts;  // DescribeFileCosts of the host's directory
};

// User and system time of a usage, in seconds.
double CpuSeconds(const rusage& usage);

// The process's proportional set size in KiB, 0 when it cannot be read.
double SampledPss(pid_t pid);

// The figures printed, the problems of the run added to and told, and the
// ledger checked: 0 when conservation holds and there was no problem.
int ReportLoad(const LoadOptions& options, const std::filesystem::path& world,
               const LoadFigures& figures, const LoadJournal& journal,
               std::vector<std::string> problems);

}  // namespace wmbls
