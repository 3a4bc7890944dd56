/*
 * Turns the samples and counts of a load into the printed report and the run's result. ReportLoad
 * prints the figures first, then adds the module's logged errors and any missing kinds of event to
 * the problems, and checks the ledger last; one problem or one broken ledger rule makes the result
 * 1. CpuSeconds and SampledPss take the raw measurements in the units that the report expects.
 */
#include "load/figures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "common/text.h"
#include "launch/node_files.h"

namespace fs = std::filesystem;

namespace wmbls {
namespace {

std::string Fixed(double value, int decimals) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(decimals);
  out << value;
  return out.str();
}

// RUSAGE_SELF leaves out child processes, so this is the cost of the callers alone.
double OwnCpu() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return CpuSeconds(usage);
}

std::string ModuleErrors(const fs::path& logs) {
  std::string errors;
  // A log that is not empty counts as an error whatever it says, and 400 bytes of it are quoted.
  // The iterator throws if the directory is missing.
  for (const fs::directory_entry& entry : fs::directory_iterator(logs)) {
    std::string text = ReadWhole(entry.path());
    if (!text.empty()) errors += entry.path().filename().string() + ": " + text.substr(0, 400);
  }
  return errors;
}

// A run that let nothing of a kind happen proves nothing of it.
void ExpectEveryKind(const LoadFigures& figures, std::vector<std::string>& problems) {
  const std::pair<const char*, int> kinds[] = {
      {"gifts sold", figures.salesInLoad},
      {"deliveries handed over", figures.handOvers},
      {"visits killed", figures.killed},
      {"visits hung up", figures.hungUp},
      {"whole visits", static_cast<int>(figures.cpu.values.size())},
      {"keys echoed", static_cast<int>(figures.echo.values.size())},
  };
  // A single event of a kind is enough; only a count of 0 is a problem.
  for (const auto& [what, count] : kinds)
    if (count == 0) problems.push_back(std::string("the load had no ") + what);
}

}  // namespace

double Samples::Quantile(double q) {
  // Also keeps size() - 1 below from wrapping.
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Picks the nearest rank without interpolating: for 5 values the median is at 0.5 * 4 = 2, the
  // third; for 4 values 1.5 rounds to 2, the upper of the middle two.
  auto at = static_cast<size_t>(std::lround(q * static_cast<double>(values.size() - 1)));
  return values[std::min(at, values.size() - 1)];
}

double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double SampledPss(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  double pss = 0;
  // The colon matters, as the file also has lines such as Pss_Dirty. If the process is gone no
  // line is read and the result stays 0.
  while (std::getline(rollup, line))
    if (line.rfind("Pss:", 0) == 0) pss = std::max(pss, ValueOf(line.substr(4)));
  return pss;
}

int ReportLoad(const LoadOptions& options, const fs::path& world, const LoadFigures& figures,
               const LoadJournal& journal, std::vector<std::string> problems) {
  // Quantile sorts in place and the figures are const, so it works on copies.
  Samples echo = figures.echo, cpu = figures.cpu, pss = figures.pss;
  // Rates are taken over the load alone; the time for the last visits to end is printed beside it
  // but not divided by.
  double seconds = figures.loadSeconds;
  std::cout << "Load: " << options.nodes << " nodes, " << options.patients << " patients, "
            << (options.tcp ? "tcp:" : "stdio") << " line, seed " << options.seed << ", "
            << Fixed(seconds, 1) << " s (and " << Fixed(figures.drainSeconds, 1)
            << " s for the last visits to end)\n"
            << "  visits          " << figures.visits << " (" << Fixed(figures.visits / seconds, 1)
            << " a second): " << figures.killed << " killed, " << figures.hungUp << " hung up, "
            << figures.settled << " short visits after the load\n"
            << "  gifts sold      " << figures.salesInLoad << " ("
            << Fixed(figures.salesInLoad / seconds, 1) << " a second), " << figures.handOvers
            << " deliveries handed over\n"
            << "  key to echo     " << echo.values.size() << " keys: median "
            << Fixed(echo.Quantile(0.5) * 1e3, 3) << " ms, p99 "
            << Fixed(echo.Quantile(0.99) * 1e3, 3) << " ms, max "
            << Fixed(echo.Quantile(1.0) * 1e3, 3) << " ms\n"
            << "  CPU per visit   " << cpu.values.size() << " whole visits: median "
            << Fixed(cpu.Quantile(0.5) * 1e3, 2) << " ms, p99 "
            << Fixed(cpu.Quantile(0.99) * 1e3, 2) << " ms (user and system)\n"
            << "  memory / visit  PSS median " << Fixed(pss.Quantile(0.5), 0) << " KiB, max "
            << Fixed(pss.Quantile(1.0), 0) << " KiB\n"
            << "  file calls      " << figures.fileCosts << "\n"
            << "  the callers     " << Fixed(OwnCpu(), 1)
            << " s of CPU for the whole run, in one process\n";
  std::string errors = ModuleErrors(world / "logs");
  if (!errors.empty()) problems.push_back("the module reported errors:\n" + errors);
  if (options.expectEveryKind) ExpectEveryKind(figures, problems);

  LedgerReport ledger = CheckLedger(world.string(), journal);
  std::cout << DescribeLedger(ledger);
  for (const std::string& problem : problems) std::cout << "PROBLEM: " << problem << "\n";
  // Must come after the last problem is added, since it decides both the result and whether the
  // directory is named.
  bool good = ledger.Holds() && problems.empty();
  if (!good || options.keep) std::cout << "The load's host is kept in " << world.string() << "\n";
  return good ? 0 : 1;
}

}  // namespace wmbls
