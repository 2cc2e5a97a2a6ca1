// Binding an application image's 1,332 entry-point imports: through the name
// index, and by the linear case-insensitive scan of the entries by number that
// the loader would otherwise make for every import.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "runtime/image/RelocTable.h"
#include "runtime/strings/UStr.h"
#include "support/BenchRatio.h"

namespace {

constexpr int kImportCount = 1332;

// Distinct names spread over the whole table, each letter's case flipped at
// random, as an image's import part spells them.
const std::vector<std::string>& ImportNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    std::mt19937 random(1332);
    int32_t entries = GetRelocEntryCount();
    for (int i = 0; i < kImportCount; ++i) {
      std::string name = GetRelocEntry(int32_t(int64_t(i) * entries / kImportCount))->name;
      for (char& c : name)
        if (random() & 1) c = char(c >= 'a' && c <= 'z' ? c - 0x20 : (c >= 'A' && c <= 'Z' ? c + 0x20 : c));
      out.push_back(std::move(name));
    }
    return out;
  }();
  return names;
}

void BM_BindImportsIndexed(benchmark::State& state) {
  const std::vector<std::string>& names = ImportNames();
  FindRelocEntry(string("RuntimeInit"));  // binds the static entries outside the timing
  for (auto _ : state) {
    for (const std::string& name : names) {
      RelocEntry* entry = FindRelocEntry(string(name.c_str()));
      benchmark::DoNotOptimize(entry);
    }
  }
  state.SetItemsProcessed(state.iterations() * kImportCount);
}

void BM_BindImportsLinear(benchmark::State& state) {
  const std::vector<std::string>& names = ImportNames();
  for (auto _ : state) {
    for (const std::string& name : names) {
      RelocEntry* found = nullptr;
      for (int32_t i = 0, n = GetRelocEntryCount(); i < n; ++i) {
        RelocEntry* entry = GetRelocEntry(i);
        if (entry->name && ustrcmpi(entry->name, name.c_str()) == 0) {
          found = entry;
          break;
        }
      }
      benchmark::DoNotOptimize(found);
    }
  }
  state.SetItemsProcessed(state.iterations() * kImportCount);
}

BENCHMARK(BM_BindImportsIndexed);
BENCHMARK(BM_BindImportsLinear);
VQ_BENCH_RATIO("BM_BindImportsIndexed", "BM_BindImportsLinear", 0.05);

}  // namespace
