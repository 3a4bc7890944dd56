// Runs every benchmark, then prints how the costs grow with the number of
// players and what the module's start-up costs beyond starting a program.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The console's table, and each benchmark's real time per iteration in
// seconds: the median when repetitions were asked for, else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      if (median || !medians_.count(name))
        seconds_[name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (median) medians_[name] = true;
    }
  }

  void PrintRatio(const std::string& label, const std::string& over, const std::string& under) {
    auto a = seconds_.find(over), b = seconds_.find(under);
    if (a == seconds_.end() || b == seconds_.end() || b->second <= 0) return;
    std::printf("  %-44s %8.2f\n", label.c_str(), a->second / b->second);
  }

 private:
  std::map<std::string, double> seconds_;
  std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios of real time\n");
  for (const char* family :
       {"BM_ListingFirstPage", "BM_ExperienceSort", "BM_FindPlayer", "BM_LookupGameName"}) {
    std::string name = family;
    for (const char* size : {"999", "5000"})
      reporter.PrintRatio(name.substr(3) + " " + size + "/100", name + "/" + size, name + "/100");
  }
  // What the sort alone costs against a whole first page of 100 players.
  reporter.PrintRatio("ExperienceSort 5000 / ListingFirstPage 100", "BM_ExperienceSort/5000",
                      "BM_ListingFirstPage/100");
  reporter.PrintRatio("ProcessLocalVisit / ProcessTrue", "BM_ProcessLocalVisit", "BM_ProcessTrue");
  benchmark::Shutdown();
  return 0;
}
