// The main of every benchmark program: runs the benchmarks, then prints each
// declared pair as a ratio against its baseline. Never fails on a ratio.
#include <benchmark/benchmark.h>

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
        mTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> mTimes;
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
    auto s = reporter.mTimes.find(r.subject), b = reporter.mTimes.find(r.baseline);
    if (s == reporter.mTimes.end() || b == reporter.mTimes.end() || b->second <= 0) continue;
    double ratio = s->second / b->second;
    printf("%-44s %-36s %8.3f %8.3f %s\n", r.subject.c_str(), r.baseline.c_str(), ratio, r.target,
           ratio <= r.target ? "ok" : "over target");
  }
  return 0;
}
