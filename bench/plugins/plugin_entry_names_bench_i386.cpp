// Start-up with 20 plug-ins of 50 classes each: loading them from private
// copies, completing their classes, and binding their 10,000 entry names as an
// image does, one look-up per name, against std::unordered_map look-ups of the
// same keys.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "plugins/loading/PluginEntryPoints.h"
#include "plugins/loading/PluginLoader.h"
#include "plugins/loading/PluginRegistration.h"
#include "support/BenchRatio.h"
#include "support/PassesInTurns.h"

namespace {

constexpr int kPlugins = 20;
constexpr int kClasses = 50;

std::vector<std::string> EntryNames() {
  static const char* const kMembers[] = {"Alpha.Get", "Alpha.Set", "Beta.Get", "Beta.Set", "Gamma.Get", "Gamma.Set",
                                         "Delta.Get", "Delta.Set", "Twice(x As Integer) As Integer",
                                         "Scale(x As Integer, y As Double) As Double"};
  std::vector<std::string> names;
  char owner[32];
  for (int p = 0; p < kPlugins; ++p)
    for (int c = 0; c < kClasses; ++c) {
      snprintf(owner, sizeof owner, "Bench%02dClass%02d.", p, c);
      for (const char* member : kMembers) names.push_back(std::string(owner) + member);
    }
  return names;
}

// Loads the 20 copies, completes their classes and fills the entry table; false
// with the reason when a copy cannot be loaded.
bool LoadTwentyPlugins(std::string& error) {
  std::ifstream in(VQ_BENCH_PLUGIN, std::ios::binary);
  std::vector<uint8_t> library((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::vector<uint8_t>> records;
  std::vector<PluginSource> sources;
  for (int p = 0; p < kPlugins; ++p) {
    char name[16];
    snprintf(name, sizeof name, "bench%02d.so", p);
    std::vector<uint8_t> record(1, uint8_t(strlen(name)));
    record.insert(record.end(), name, name + strlen(name));
    record.insert(record.end(), library.begin(), library.end());
    records.push_back(std::move(record));
  }
  for (const auto& r : records) sources.push_back({r.data(), r.size()});
  if (!LoadPluginLibraries(sources.data(), sources.size(), "/nonexistent", error)) return false;
  CompletePendingPluginClasses();
  PluginEntryTable();
  return true;
}

bool gLoaded = false;

// Registration lasts for the process: one start-up is measured, and the
// binding benchmark loads the plug-ins only when that one did not run.
void BM_LoadTwentyPlugins(benchmark::State& state) {
  for (auto _ : state) {
    std::string error;
    if (!(gLoaded = LoadTwentyPlugins(error))) state.SkipWithError(error.c_str());
  }
  int32_t classes = 0;
  for (LoadedClass* c = PluginClasses(); c; c = c->next) ++classes;
  state.counters["classes"] = classes;
  state.counters["entry names"] = double(PluginEntryTable().EntryCount());
}
BENCHMARK(BM_LoadTwentyPlugins)->Unit(benchmark::kMillisecond)->Iterations(1);

// What keeps the binding from running: nullptr once the plug-ins are loaded,
// else why they could not be (asked once).
const char* PluginsMissing() {
  static std::string error;
  static bool tried = false;
  if (!gLoaded && !tried) {
    tried = true;
    gLoaded = LoadTwentyPlugins(error);
  }
  return gLoaded ? nullptr : error.c_str();
}

// A pass binds every name once; the image's look-ups and the map's take turns,
// a pass each per round, so that both meet the same load on a shared machine,
// and the ratio is of their medians.
double BindPluginEntryNamesPass() {
  // Runtime strings, kept for the life of the process.
  static const std::vector<string>& keys = *[] {
    auto* made = new std::vector<string>;
    for (const auto& name : EntryNames()) made->push_back(string(name.data(), uint32_t(name.size()), kEncodingUTF8));
    return made;
  }();
  static PluginEntryCode* const table = RuntimeAllocatePluginEntrypointsTable(int32_t(keys.size()));
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < keys.size(); ++i) table[i] = RuntimeLookupPluginEntrypoint(keys[i].Storage());
  benchmark::DoNotOptimize(table);
  const double seconds = vqbench::SecondsSince(start);
  for (size_t i = 0; i < keys.size(); ++i)
    if (!table[i]) return -1;
  return seconds;
}

double UnorderedMapEntryNamesPass() {
  static const std::vector<std::string> keys = EntryNames();
  static const std::unordered_map<std::string, PluginEntryCode> map = [] {
    std::unordered_map<std::string, PluginEntryCode> made;
    for (const auto& key : keys) made[key] = reinterpret_cast<PluginEntryCode>(&free);
    return made;
  }();
  static std::vector<PluginEntryCode> table(keys.size());
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < keys.size(); ++i) table[i] = map.find(keys[i])->second;
  benchmark::DoNotOptimize(table.data());
  return vqbench::SecondsSince(start);
}

constexpr int kBindPasses = 20;
vqbench::PassesInTurns gBindings(BindPluginEntryNamesPass, UnorderedMapEntryNamesPass, kBindPasses,
                                 "an entry name was not bound", nullptr, PluginsMissing);

void BM_BindPluginEntryNames(benchmark::State& state) {
  gBindings.Report(state, vqbench::kSubjectSide);
  state.SetItemsProcessed(state.iterations() * int64_t(EntryNames().size()));
}
BENCHMARK(BM_BindPluginEntryNames)->Apply(vqbench::InTurns<kBindPasses, vqbench::kNoisyRuns, benchmark::kMicrosecond>);

void BM_UnorderedMapEntryNames(benchmark::State& state) {
  gBindings.Report(state, vqbench::kBaselineSide);
  state.SetItemsProcessed(state.iterations() * int64_t(EntryNames().size()));
}
BENCHMARK(BM_UnorderedMapEntryNames)
    ->Apply(vqbench::InTurns<kBindPasses, vqbench::kNoisyRuns, benchmark::kMicrosecond>);

VQ_BENCH_RATIO("BM_BindPluginEntryNames/iterations:20/repeats:5/manual_time",
               "BM_UnorderedMapEntryNames/iterations:20/repeats:5/manual_time", 2.0);

}  // namespace
