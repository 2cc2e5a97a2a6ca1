// The main of every benchmark program: runs the benchmarks, then prints each
// declared pair as a ratio against its baseline. Never fails on a ratio. A
// benchmark run several times (repetitions) counts with the median of its
// runs, so that one run slowed by a busy machine does not decide the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/BenchRatio.h"

namespace vqbench {
namespace {

struct Ratio {
  std::string subject, baseline;
  double target;
};

std::vector<Ratio>& Ratios() {
  static std::vector<Ratio> ratios;
  return ratios;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        mTimes[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
  }
  // The median real time of the benchmark's runs; 0 when it did not run.
  double Median(const std::string& name) const {
    auto found = mTimes.find(name);
    if (found == mTimes.end() || found->second.empty()) return 0;
    std::vector<double> times = found->second;
    std::sort(times.begin(), times.end());
    size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  }
  std::map<std::string, std::vector<double>> mTimes;
};

}  // namespace

int RegisterRatio(const char* subject, const char* baseline, double target) {
  Ratios().push_back({subject, baseline, target});
  return 0;
}

}  // namespace vqbench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!vqbench::Ratios().empty()) printf("\n%-44s %-36s %8s %8s\n", "benchmark", "baseline", "ratio", "at most");
  for (const auto& r : vqbench::Ratios()) {
    double subject = reporter.Median(r.subject), baseline = reporter.Median(r.baseline);
    if (subject <= 0 || baseline <= 0) continue;
    double ratio = subject / baseline;
    if (r.target <= 0) {
      printf("%-44s %-36s %8.3f %8s %s\n", r.subject.c_str(), r.baseline.c_str(), ratio, "-", "for information");
      continue;
    }
    printf("%-44s %-36s %8.3f %8.3f %s\n", r.subject.c_str(), r.baseline.c_str(), ratio, r.target,
           ratio <= r.target ? "ok" : "over target");
  }
  return 0;
}
