// A data file against bare stdio on the same files: 1 GiB read from a sparse file
// and 1 GiB written to /dev/null, in 64 KiB chunks. The stream adds one call and
// its error bookkeeping per chunk, nothing per byte.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/streams/DataFile.h"
#include "support/BenchRatio.h"
#include "support/PassesInTurns.h"

namespace {

constexpr int64_t kTotal = int64_t(1) << 30;
constexpr int32_t kChunk = 64 << 10;

// A sparse file of 1 GiB, made once and removed at exit.
const std::string& SparseFile() {
  static const std::string path = [] {
    char pattern[] = "/tmp/vq-bench-sparse-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0 || ftruncate(fd, kTotal) != 0) abort();
    close(fd);
    static std::string made = pattern;
    atexit([] { unlink(made.c_str()); });
    // Two passes first, so that neither side pays for bringing the pages in:
    // the first makes them, the second is the one that promotes them to the
    // page cache's active list, work of its own that would otherwise fall on
    // whichever side reads first.
    std::vector<char> buffer(kChunk);
    for (int pass = 0; pass < 2; pass++) {
      FILE* warm = fopen(pattern, "r");
      while (warm && fread(buffer.data(), 1, kChunk, warm) > 0) {
      }
      if (warm) fclose(warm);
    }
    return made;
  }();
  return path;
}

void BM_DataFileRead(benchmark::State& state) {
  std::vector<char> buffer(kChunk);
  SparseFile();
  for (auto _ : state) {
    UnixDataFile file;
    if (!file.Open(SparseFile().c_str(), kDataFileReadOnly)) abort();
    int32_t got = 0;
    int64_t total = 0;
    while (file.Read(buffer.data(), kChunk, &got)) total += got;
    if (total != kTotal) abort();
  }
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_DataFileRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StdioRead(benchmark::State& state) {
  std::vector<char> buffer(kChunk);
  SparseFile();
  for (auto _ : state) {
    FILE* file = fopen(SparseFile().c_str(), "r");
    if (!file) abort();
    int64_t total = 0;
    size_t got;
    while ((got = fread(buffer.data(), 1, kChunk, file)) > 0) total += int64_t(got);
    fclose(file);
    if (total != kTotal) abort();
  }
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_StdioRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// One pass of each side writes the whole GiB; the data file and stdio take
// turns, a pass each per round, so that both meet the same load on a shared
// machine, and the ratio is of their medians.
double DataFileWritePass() {
  static const std::vector<char> buffer(kChunk, 'x');
  const auto start = std::chrono::steady_clock::now();
  UnixDataFile file;
  if (!file.Open("/dev/null", kDataFileReadWrite)) return -1;
  for (int64_t done = 0; done < kTotal; done += kChunk) {
    if (!file.Write(buffer.data(), kChunk)) return -1;
  }
  if (!file.Close()) return -1;
  return vqbench::SecondsSince(start);
}

double StdioWritePass() {
  static const std::vector<char> buffer(kChunk, 'x');
  const auto start = std::chrono::steady_clock::now();
  FILE* file = fopen("/dev/null", "r+");
  if (!file) return -1;
  for (int64_t done = 0; done < kTotal; done += kChunk) {
    if (fwrite(buffer.data(), 1, kChunk, file) != size_t(kChunk)) {
      fclose(file);
      return -1;
    }
  }
  if (fclose(file) != 0) return -1;
  return vqbench::SecondsSince(start);
}

constexpr int kWritePasses = 3;
vqbench::PassesInTurns gWrites(DataFileWritePass, StdioWritePass, kWritePasses, "a write to /dev/null failed");

void BM_DataFileWrite(benchmark::State& state) {
  gWrites.Report(state, vqbench::kSubjectSide);
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_DataFileWrite)->Apply(vqbench::InTurns<kWritePasses, vqbench::kNoisyRuns, benchmark::kMillisecond>);

void BM_StdioWrite(benchmark::State& state) {
  gWrites.Report(state, vqbench::kBaselineSide);
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_StdioWrite)->Apply(vqbench::InTurns<kWritePasses, vqbench::kNoisyRuns, benchmark::kMillisecond>);

VQ_BENCH_RATIO("BM_DataFileRead/iterations:3", "BM_StdioRead/iterations:3", 1.1);
VQ_BENCH_RATIO("BM_DataFileWrite/iterations:3/repeats:5/manual_time", "BM_StdioWrite/iterations:3/repeats:5/manual_time",
               1.1);

}  // namespace
