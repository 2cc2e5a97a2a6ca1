// The main of every benchmark program: runs the benchmarks, then prints each
// declared pair as a ratio against its baseline. Never fails on a ratio; a
// declared pair that gives no figure (a name that matches no benchmark that ran,
// or a side that reported an error) is printed as an error and fails the
// program. Run with --vq_check_pairs, it runs nothing: it lists its benchmarks
// and fails when a declared pair names one that is not among them. A
// benchmark run several times (repetitions) counts with the median of its
// runs, so that one run slowed by a busy machine does not decide the ratio.
// A pair declared by a counter compares the medians of that counter of its
// two sides instead of their times; where neither side reports it (the
// counter is unavailable on this machine) the pair falls back to their times
// and says so, and where only one side does the pair gives no figure.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/BenchRatio.h"

namespace vqbench {
namespace {

struct Ratio {
  std::string subject, baseline;
  double target;
  std::string counter;  // empty: by real time
};

std::vector<Ratio>& Ratios() {
  static std::vector<Ratio> ratios;
  return ratios;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) {
        std::vector<double>& times = mTimes[run.benchmark_name()];
        if (run.error_occurred) continue;
        times.push_back(run.GetAdjustedRealTime());
        for (const auto& counter : run.counters)
          mCounters[run.benchmark_name() + '\n' + counter.first].push_back(counter.second.value);
      }
    ConsoleReporter::ReportRuns(runs);
  }
  // The median real time of the benchmark's runs; 0 when it did not run.
  double Median(const std::string& name) const { return MedianOf(mTimes, name); }
  // The median of a counter the benchmark reported; 0 when it reported none.
  double CounterMedian(const std::string& name, const std::string& counter) const {
    return MedianOf(mCounters, name + '\n' + counter);
  }
  // Whether a benchmark of this name ran at all (with or without an error).
  bool Ran(const std::string& name) const { return mTimes.count(name) != 0; }
  std::map<std::string, std::vector<double>> mTimes;
  std::map<std::string, std::vector<double>> mCounters;  // by "benchmark\ncounter"

 private:
  static double MedianOf(const std::map<std::string, std::vector<double>>& runs, const std::string& key) {
    auto found = runs.find(key);
    if (found == runs.end() || found->second.empty()) return 0;
    std::vector<double> values = found->second;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }
};

}  // namespace

int RegisterRatio(const char* subject, const char* baseline, double target, const char* counter) {
  Ratios().push_back({subject, baseline, target, counter});
  return 0;
}

namespace {

// The names --benchmark_list_tests prints, one a line, caught from stdout.
std::set<std::string> ListedBenchmarks() {
  std::set<std::string> names;
  fflush(stdout);
  FILE* caught = tmpfile();
  int saved = dup(STDOUT_FILENO);
  if (!caught || saved < 0 || dup2(fileno(caught), STDOUT_FILENO) < 0) {
    perror("--vq_check_pairs");
    exit(2);
  }
  benchmark::RunSpecifiedBenchmarks();
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  rewind(caught);
  char line[4096];
  while (fgets(line, sizeof line, caught)) {
    line[strcspn(line, "\n")] = 0;
    if (*line) names.insert(line);
  }
  fclose(caught);
  return names;
}

int CheckPairs() {
  std::set<std::string> names = ListedBenchmarks();
  int unknown = 0;
  for (const auto& r : Ratios())
    for (const std::string* name : {&r.subject, &r.baseline})
      if (!names.count(*name)) {
        printf("declared pair %s / %s: no benchmark is named %s\n", r.subject.c_str(), r.baseline.c_str(),
               name->c_str());
        ++unknown;
      }
  printf("%zu benchmarks, %zu declared pairs, %d unknown names\n", names.size(), Ratios().size(), unknown);
  return unknown ? 1 : 0;
}

}  // namespace
}  // namespace vqbench

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char listFlag[] = "--benchmark_list_tests=true";
  auto check = std::find_if(args.begin(), args.end(), [](char* a) { return !strcmp(a, "--vq_check_pairs"); });
  bool checkPairs = check != args.end();
  if (checkPairs) *check = listFlag;
  argc = int(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&argc, args.data());
  if (checkPairs) return vqbench::CheckPairs();
  vqbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!vqbench::Ratios().empty()) printf("\n%-44s %-36s %8s %8s\n", "benchmark", "baseline", "ratio", "at most");
  // A filter (--benchmark_filter) may leave pairs out on purpose: then only a
  // pair both of whose sides ran is owed a figure. Unfiltered, every pair is.
  std::string filter = benchmark::GetBenchmarkFilter();
  bool filtered = !(filter.empty() || filter == "." || filter == "all");
  int missing = 0;
  for (const auto& r : vqbench::Ratios()) {
    double subject = reporter.Median(r.subject), baseline = reporter.Median(r.baseline);
    const char* by = "";
    if (!r.counter.empty() && subject > 0 && baseline > 0) {
      double countedSubject = reporter.CounterMedian(r.subject, r.counter);
      double countedBaseline = reporter.CounterMedian(r.baseline, r.counter);
      if (countedSubject > 0 && countedBaseline > 0) {
        subject = countedSubject;
        baseline = countedBaseline;
      } else if (countedSubject > 0 || countedBaseline > 0) {
        printf("%-44s %-36s %8s %8s error: only one side counted %s\n", r.subject.c_str(), r.baseline.c_str(), "-",
               "-", r.counter.c_str());
        ++missing;
        continue;
      } else {
        by = " (by time: no counter)";
      }
    }
    if (subject <= 0 || baseline <= 0) {
      if (filtered && !(reporter.Ran(r.subject) && reporter.Ran(r.baseline))) continue;
      printf("%-44s %-36s %8s %8s %s\n", r.subject.c_str(), r.baseline.c_str(), "-", "-",
             subject <= 0 ? (baseline <= 0 ? "error: neither side gave a time" : "error: the benchmark gave no time")
                          : "error: the baseline gave no time");
      ++missing;
      continue;
    }
    double ratio = subject / baseline;
    if (r.target <= 0)
      printf("%-44s %-36s %8.3f %8s %s%s\n", r.subject.c_str(), r.baseline.c_str(), ratio, "-", "reported only", by);
    else
      printf("%-44s %-36s %8.3f %8.3f %s%s\n", r.subject.c_str(), r.baseline.c_str(), ratio, r.target,
             ratio <= r.target ? "ok" : "over target", by);
  }
  if (missing) fprintf(stderr, "%d declared pair(s) gave no figure\n", missing);
  return missing ? 1 : 0;
}
