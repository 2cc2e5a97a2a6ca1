// Typed reads and writes of a memory block through its entry points, in both
// byte orders, next to plain loads and stores of the same buffer as the
// baseline: one bound test and no allocation per access.
#include <benchmark/benchmark.h>

#include <cstring>

#include "runtime/memory/MemoryBlock.h"
#include "support/BenchRatio.h"

namespace {

constexpr int32_t kSize = 64 << 10;

void TypedAccess(benchmark::State& state, bool littleEndian) {
  MemoryBlockObject* block = memory_block::NewOwnedBlock(kSize);
  block->littleEndian = littleEndian;
  RuntimeObject* b = &block->header;
  for (auto _ : state) {
    int32_t sum = 0;
    for (int32_t o = 0; o < kSize; o += 4) memorySetLong(b, o, o);
    for (int32_t o = 0; o < kSize; o += 4) sum += memoryGetLong(b, o);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kSize * 2);
  RuntimeUnlockObject(b);
}

void BM_MemoryBlockLongLittleEndian(benchmark::State& state) { TypedAccess(state, true); }
BENCHMARK(BM_MemoryBlockLongLittleEndian)->Repetitions(vqbench::kNoisyRuns);

void BM_MemoryBlockLongBigEndian(benchmark::State& state) { TypedAccess(state, false); }
BENCHMARK(BM_MemoryBlockLongBigEndian)->Repetitions(vqbench::kNoisyRuns);

// The same accesses on a plain buffer through a call that cannot be inlined,
// made as compiled code calls the entry points: arguments on the stack, the
// buffer among them. (Left to itself the compiler makes these calls pass
// registers and folds the buffer's address into the callee.)
__attribute__((noipa)) void PlainStore(uint8_t* p, int32_t o, int32_t v) { memcpy(p + o, &v, 4); }
__attribute__((noipa)) int32_t PlainLoad(const uint8_t* p, int32_t o) {
  int32_t v;
  memcpy(&v, p + o, 4);
  return v;
}

void BM_PlainBufferLong(benchmark::State& state) {
  static uint8_t buffer[kSize];
  for (auto _ : state) {
    int32_t sum = 0;
    for (int32_t o = 0; o < kSize; o += 4) PlainStore(buffer, o, o);
    for (int32_t o = 0; o < kSize; o += 4) sum += PlainLoad(buffer, o);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kSize * 2);
}
BENCHMARK(BM_PlainBufferLong)->Repetitions(vqbench::kNoisyRuns);

VQ_BENCH_RATIO("BM_MemoryBlockLongLittleEndian/repeats:5", "BM_PlainBufferLong/repeats:5", 2.0);
VQ_BENCH_RATIO("BM_MemoryBlockLongBigEndian/repeats:5", "BM_PlainBufferLong/repeats:5", 3.0);

}  // namespace
