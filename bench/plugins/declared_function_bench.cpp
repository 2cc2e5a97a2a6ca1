// A declared function called again and again: 1,000,000 look-ups of a cached
// name through LoadFunctionPointerFromLibrary, against a hash look-up of the same
// two texts in a standard map.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>

#include "plugins/libraries/DeclaredFunctions.h"
#include "support/BenchRatio.h"

namespace {

constexpr int64_t kCachedLookups = 1000000;
constexpr char kFunction[] = "cos";
constexpr char kLibrary[] = "libm.so.6";

stringStorage* NewName(const char* text) {
  return stringStorage::FromBytes(text, uint32_t(strlen(text)), kEncodingUTF8);
}

void BM_CachedDeclaredFunction(benchmark::State& state) {
  stringStorage* function = NewName(kFunction);
  stringStorage* library = NewName(kLibrary);
  if (!LoadFunctionPointerFromLibrary(function, library)) state.SkipWithError("cos not found in libm.so.6");
  for (auto _ : state) benchmark::DoNotOptimize(LoadFunctionPointerFromLibrary(function, library));
  stringStorage::RemoveReference(function);
  stringStorage::RemoveReference(library);
}

// The standard map keyed by the two texts joined, found by a key built from them
// in a buffer that is reused, as a caller holding the texts would.
void BM_StandardMapOfTheTwoTexts(benchmark::State& state) {
  std::unordered_map<std::string, void*> map;
  std::string key = std::string(kLibrary) + '\0' + kFunction;
  map[key] = &map;
  std::string probe;
  probe.reserve(64);
  for (auto _ : state) {
    probe.assign(kLibrary);
    probe.push_back('\0');
    probe.append(kFunction);
    benchmark::DoNotOptimize(map.find(probe)->second);
  }
}

}  // namespace

BENCHMARK(BM_CachedDeclaredFunction)->Iterations(kCachedLookups);
BENCHMARK(BM_StandardMapOfTheTwoTexts)->Iterations(kCachedLookups);
VQ_BENCH_RATIO("BM_CachedDeclaredFunction/iterations:1000000", "BM_StandardMapOfTheTwoTexts/iterations:1000000", 2.0);
