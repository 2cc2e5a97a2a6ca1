// 100 MB appended to a growable memory stream in 16-byte writes, against
// std::vector insert of the same writes: the block underneath grows
// geometrically, so the appends stay linear.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "runtime/memory/FileHandle.h"
#include "support/BenchRatio.h"
#include "support/PassesInTurns.h"

namespace {

constexpr int32_t kTotal = 100 * 1000 * 1000;
constexpr int32_t kPiece = 16;
const uint8_t kBytes[kPiece] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// One pass of each side: its seconds, or -1 when a write failed.
double FileHandleAppendPass() {
  const auto begin = std::chrono::steady_clock::now();
  FileHandle stream;
  for (int32_t done = 0; done < kTotal; done += kPiece)
    if (!stream.Write(kBytes, kPiece)) return -1;
  benchmark::DoNotOptimize(stream.Length());
  return vqbench::SecondsSince(begin);
}

double VectorAppendPass() {
  const auto begin = std::chrono::steady_clock::now();
  std::vector<uint8_t> bytes;
  for (int32_t done = 0; done < kTotal; done += kPiece) bytes.insert(bytes.end(), kBytes, kBytes + kPiece);
  benchmark::DoNotOptimize(bytes.data());
  return vqbench::SecondsSince(begin);
}

// The two sides take turns, a pass each per round: both move 100 MB through
// memory, so a side timed while another program used the memory bus and the
// other after it ended differed by half.
vqbench::PassesInTurns gAppends(FileHandleAppendPass, VectorAppendPass, 1, "a write failed");

void BM_FileHandleAppend(benchmark::State& state) {
  gAppends.Report(state, vqbench::kSubjectSide);
  state.SetBytesProcessed(state.iterations() * int64_t(kTotal));
}
BENCHMARK(BM_FileHandleAppend)->Apply(vqbench::InTurns<1, vqbench::kNoisyRuns, benchmark::kMillisecond>);

void BM_VectorAppend(benchmark::State& state) {
  gAppends.Report(state, vqbench::kBaselineSide);
  state.SetBytesProcessed(state.iterations() * int64_t(kTotal));
}
BENCHMARK(BM_VectorAppend)->Apply(vqbench::InTurns<1, vqbench::kNoisyRuns, benchmark::kMillisecond>);

VQ_BENCH_RATIO("BM_FileHandleAppend/iterations:1/repeats:5/manual_time",
               "BM_VectorAppend/iterations:1/repeats:5/manual_time", 2.0);

}  // namespace
