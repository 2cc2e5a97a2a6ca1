// 100 MB appended to a growable memory stream in 16-byte writes, against
// std::vector insert of the same writes: the block underneath grows
// geometrically, so the appends stay linear.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "runtime/memory/FileHandle.h"
#include "support/BenchRatio.h"

namespace {

constexpr int32_t kTotal = 100 * 1000 * 1000;
constexpr int32_t kPiece = 16;
const uint8_t kBytes[kPiece] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void BM_FileHandleAppend(benchmark::State& state) {
  for (auto _ : state) {
    FileHandle stream;
    for (int32_t done = 0; done < kTotal; done += kPiece) {
      if (!stream.Write(kBytes, kPiece)) abort();
    }
    benchmark::DoNotOptimize(stream.Length());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kTotal));
}
BENCHMARK(BM_FileHandleAppend)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VectorAppend(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> bytes;
    for (int32_t done = 0; done < kTotal; done += kPiece) bytes.insert(bytes.end(), kBytes, kBytes + kPiece);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kTotal));
}
BENCHMARK(BM_VectorAppend)->Unit(benchmark::kMillisecond)->Iterations(3);

VQ_BENCH_RATIO("BM_FileHandleAppend/iterations:3", "BM_VectorAppend/iterations:3", 2.0);

}  // namespace
