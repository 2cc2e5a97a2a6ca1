// A drop of many files, as the drop side makes it: the URI list read, one
// drag item entry with its folder item per file as its path is read, then the
// whole item read back entry by entry as an application's DropObject does. Building and reading are
// linear: 80,000 files take at most 4 times as long as 20,000.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>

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
  ForEachFileUriPath(list, [item, &first](const std::string& path) {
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

void BM_DropOfFiles(benchmark::State& state) {
  const std::string list = UriList(int(state.range(0)));
  // The first drop of a size grows the heap to hold it (fresh pages, each
  // faulted in): done once before the timing, so that the figure holds only
  // what every drop of that size costs.
  if (DropAndRead(list) != state.range(0)) state.SkipWithError("a file of the list was not read back");
  for (auto _ : state) {
    double start = ProcessSeconds();
    benchmark::DoNotOptimize(DropAndRead(list));
    state.SetIterationTime(ProcessSeconds() - start);
  }
}
// Every run drops 160,000 files at either size, and the figure is the median
// of five runs: a single pass of 80,000 files swings with the machine's load
// by a fifth either way. The drop does no input or output and waits on
// nothing, so its time is the processor time it takes: on a shared machine the
// time on the clock also holds whatever else ran on the same core meanwhile.
constexpr int kFilesPerRun = 160000;
BENCHMARK(BM_DropOfFiles)
    ->Arg(20000)
    ->Iterations(kFilesPerRun / 20000)
    ->Repetitions(vqbench::kNoisyRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropOfFiles)
    ->Arg(80000)
    ->Iterations(kFilesPerRun / 80000)
    ->Repetitions(vqbench::kNoisyRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_DropOfFiles/80000/iterations:2/repeats:5/manual_time",
               "BM_DropOfFiles/20000/iterations:8/repeats:5/manual_time", 4.0);

}  // namespace drop_files_bench
