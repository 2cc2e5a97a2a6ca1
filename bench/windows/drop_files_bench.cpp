// A drop of many files, as the drop side makes it: the URI list read, one
// drag item entry with its folder item per file as its path is read, then the
// whole item read back entry by entry as an application's DropObject does. Building and reading are
// linear: 80,000 files take at most 4 times as long as 20,000.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>
#include <string_view>
#include <vector>

#include "files/items/FolderItem.h"
#include "files/posix/FolderItemImpUnix.h"
#include "support/BenchRatio.h"
#include "windows/drag/DragItem.h"
#include "windows/drag/UriList.h"

namespace drop_files_bench {

double ProcessSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::string UriList(int files) {
  std::string list;
  for (int i = 0; i < files; ++i) list += "file:///tmp/dropped/file%20" + std::to_string(i) + "\r\n";
  return list;
}

// One drop of the list, read back whole; the number of folder items read.
int DropAndRead(const std::string& list) {
  RuntimeObject* item = CreateDragItemForRect(0, 0, 0, 0);
  bool first = true;
  ForEachFileUriPath(list, [item, &first](std::string_view path) {
    if (!first) DragItemAddItem(item, 0, 0, 0, 0);
    first = false;
    RuntimeObject* folder = NewFolderItemWithImp(NewItemForPathBytes(path));
    dragItemFolderItemSetter(item, 0, folder);
    RuntimeUnlockObject(folder);
  });
  SetDragItemCurrent(item, 0);
  int read = 0;
  do {
    if (RuntimeObject* folder = dragItemFolderItemGetter(item, 0)) {
      ++read;
      RuntimeUnlockObject(folder);
    }
  } while (DragItemNextItem(item));
  RuntimeUnlockObject(item);
  return read;
}

// Every run drops 160,000 files at either size: two drops of 80,000 or eight
// of 20,000. The runs of the two sizes are timed in turns, a round holding one
// run of each, its drops interleaved (four small drops, a large one, four
// small, a large, the size that starts changing every round), so that both
// meet the same load on a shared machine: timing all runs of one size before
// the other's let a change in the machine's load between them move the figure
// by half. The figure is the median of five rounds. The drop does no input or
// output and waits on nothing, so its time is the processor time it takes: on
// a shared machine the time on the clock also holds whatever else ran on the
// same core meanwhile.
constexpr int kFilesPerRun = 160000;
constexpr int kSmall = 20000, kLarge = 80000;

class DropRounds {
 public:
  // Reports the drop times of the size's run in its next round, timing that
  // round first when the other size has not already done so.
  void Report(benchmark::State& state) {
    const int side = state.range(0) == kLarge ? 1 : 0;
    if (state.range(0) != kSizes[side] || state.max_iterations != kFilesPerRun / kSizes[side])
      return state.SkipWithError("the benchmark must drop 160,000 files of 20,000 or 80,000 per drop");
    const size_t first = mReported[side]++ * size_t(kFilesPerRun / kSizes[side]);
    while (mError.empty() && mTimes[side].size() <= first) TimeRound();
    if (!mError.empty()) return state.SkipWithError(mError.c_str());
    const double* times = &mTimes[side][first];
    for (auto _ : state) state.SetIterationTime(*times++);
  }

 private:
  static constexpr int kSizes[2] = {kSmall, kLarge};

  void TimeRound() {
    if (mLists[0].empty()) {
      // The first drop of a size grows the heap to hold it (fresh pages, each
      // faulted in): done once before the timing, so that the figures hold
      // only what every drop of that size costs.
      for (int side : {0, 1}) {
        mLists[side] = UriList(kSizes[side]);
        if (!Drop(side, nullptr)) return;
      }
    }
    const int firstSide = int(mRounds++ % 2);
    for (int half = 0; half < 2; ++half)
      for (int side : {firstSide, 1 - firstSide})
        for (int i = 0; i < kFilesPerRun / kSizes[side] / 2; ++i)
          if (!Drop(side, &mTimes[side])) return;
  }

  bool Drop(int side, std::vector<double>* times) {
    double start = ProcessSeconds();
    int read = DropAndRead(mLists[side]);
    double seconds = ProcessSeconds() - start;
    if (read != kSizes[side]) {
      mError = "a file of the list was not read back";
      return false;
    }
    if (times) times->push_back(seconds);
    return true;
  }

  std::string mLists[2];
  std::vector<double> mTimes[2];
  size_t mReported[2] = {0, 0};
  size_t mRounds = 0;
  std::string mError;
};

DropRounds gDropRounds;

void BM_DropOfFiles(benchmark::State& state) { gDropRounds.Report(state); }
BENCHMARK(BM_DropOfFiles)
    ->Arg(kSmall)
    ->Iterations(kFilesPerRun / kSmall)
    ->Repetitions(vqbench::kNoisyRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropOfFiles)
    ->Arg(kLarge)
    ->Iterations(kFilesPerRun / kLarge)
    ->Repetitions(vqbench::kNoisyRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_DropOfFiles/80000/iterations:2/repeats:5/manual_time",
               "BM_DropOfFiles/20000/iterations:8/repeats:5/manual_time", 4.0);

}  // namespace drop_files_bench
