// Building a long string by appending short pieces with string::operator+=,
// over text sizes of 64 KB to 1 MB with a fitted complexity, next to the same
// appends on std::string as the baseline of a linear build.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/strings/StringStorage.h"
#include "support/BenchRatio.h"

namespace {

constexpr int kPieceSize = 16;
const char kPiece[kPieceSize + 1] = "0123456789abcdef";

void BM_StringAppend(benchmark::State& state) {
  const int64_t size = state.range(0);
  const string piece(kPiece, kPieceSize, kEncodingUTF8);
  for (auto _ : state) {
    string text;
    for (int64_t n = 0; n < size; n += kPieceSize) text += piece;
    benchmark::DoNotOptimize(text.Storage());
  }
  state.SetComplexityN(size);
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_StringAppend)->RangeMultiplier(2)->Range(64 << 10, 1 << 20)->Complexity(benchmark::oN);

void BM_StdStringAppend(benchmark::State& state) {
  const int64_t size = state.range(0);
  const std::string piece(kPiece, kPieceSize);
  for (auto _ : state) {
    std::string text;
    for (int64_t n = 0; n < size; n += kPieceSize) text += piece;
    benchmark::DoNotOptimize(text.data());
  }
  state.SetComplexityN(size);
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_StdStringAppend)->RangeMultiplier(2)->Range(64 << 10, 1 << 20)->Complexity(benchmark::oN);

// Appending to a string should cost about what it costs a growable buffer:
// within four times std::string for the 1 MB text.
VQ_BENCH_RATIO("BM_StringAppend/1048576", "BM_StdStringAppend/1048576", 4);

}  // namespace
