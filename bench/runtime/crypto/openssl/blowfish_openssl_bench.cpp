// Enciphering 16 MB in 8-byte blocks through a big-endian memory block, next to
// OpenSSL's Blowfish in ECB mode over the same bytes as the baseline.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/crypto/BlowfishClass.h"
#include "runtime/memory/MemoryBlock.h"
#include "support/BenchRatio.h"

namespace {

constexpr int32_t kSize = 16 << 20;
const char kKey[] = "benchmark key of some length";

void BM_BlowfishMemoryBlock16MB(benchmark::State& state) {
  RuntimeObject* cipher = ObjectDefinition::NewInstance(GetBlowfishDefinition());
  string key(kKey);
  BlowfishInitialize(cipher, key.Storage());
  MemoryBlockObject* block = memory_block::NewOwnedBlock(kSize);
  block->littleEndian = 0;
  for (auto _ : state) {
    BlowfishEncipherByBlock(cipher, &block->header);
    benchmark::DoNotOptimize(block->data[0]);
  }
  state.SetBytesProcessed(state.iterations() * kSize);
  RuntimeUnlockObject(&block->header);
  RuntimeUnlockObject(cipher);
}
BENCHMARK(BM_BlowfishMemoryBlock16MB)->Unit(benchmark::kMillisecond)->Repetitions(vqbench::kNoisyRuns);

void BM_OpenSSLBlowfishECB16MB(benchmark::State& state) {
  BF_KEY key;
  BF_set_key(&key, int(sizeof kKey - 1), reinterpret_cast<const unsigned char*>(kKey));
  std::vector<unsigned char> data(kSize);
  for (auto _ : state) {
    for (int32_t o = 0; o < kSize; o += 8) BF_ecb_encrypt(&data[o], &data[o], &key, BF_ENCRYPT);
    benchmark::DoNotOptimize(data[0]);
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_OpenSSLBlowfishECB16MB)->Unit(benchmark::kMillisecond)->Repetitions(vqbench::kNoisyRuns);

// The block cipher should cost what the reference costs: within 1.5 times.
// A run is one or two passes of a third of a second, which the machine's load
// can stretch by half: the ratio takes the medians of five.
VQ_BENCH_RATIO("BM_BlowfishMemoryBlock16MB/repeats:5", "BM_OpenSSLBlowfishECB16MB/repeats:5", 1.5);

}  // namespace
