// Object creation and release against the C allocator alone, and the lookup of
// classes by name through its cache against a scan of the class list.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/objects/DefinitionConverter.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/strings/UStr.h"
#include "support/BenchRatio.h"

namespace {

// Times creating and unlocking a 64-byte object next to malloc and free of as many bytes, and
// looking up 64 class names with RuntimeLookupClass next to comparing names along the class list.
// Both lookup benchmarks take their names from LookupNames, whose first call also registers the
// classes, so the list is filled before either starts its timed loop. The class and the names are
// function-local statics, built on first use and then shared.
constexpr int32_t kInstanceSize = 64;
constexpr int kClassCount = 512;
constexpr int kLookups = 64;

RuntimeClass* SixtyFourByteClass() {
  static RuntimeClass* cls = [] {
    RuntimeClass* c = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
    // The size is set here, on a class made with no base and zero counts, before the first object
    // of it is created.
    c->instanceSize = kInstanceSize;
    return c;
  }();
  return cls;
}

void BM_NewAndUnlockObject(benchmark::State& state) {
  RuntimeClass* cls = SixtyFourByteClass();
  for (auto _ : state) {
    RuntimeObject* o = RuntimeNewObject(cls);
    benchmark::DoNotOptimize(o);
    RuntimeUnlockObject(o);
  }
}

void BM_MallocAndFree64(benchmark::State& state) {
  for (auto _ : state) {
    void* p = malloc(kInstanceSize);
    benchmark::DoNotOptimize(p);
    free(p);
  }
}

// kClassCount built-in classes, converted, and the names to ask for, spread
// over the class list and spelled in other case.
const std::vector<std::string>& LookupNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (int i = 0; i < kClassCount; ++i) {
      auto* definition = new ObjectDefinition;
      definition->className = string(("BenchClass" + std::to_string(i)).c_str());
      RegisterIntrinsicClass(definition);
      ObjectDefinition::GetRuntimeClass(definition);
      all.push_back("benchclass" + std::to_string(i));
    }
    std::vector<std::string> picked;
    // Takes every eighth name: i * 512 / 64 gives 0, 8, 16 and so on up to 504, so the scan meets
    // classes at many depths of the list.
    for (int i = 0; i < kLookups; ++i) picked.push_back(all[size_t(i) * kClassCount / kLookups]);
    return picked;
  }();
  return names;
}

void BM_LookupClassCached(benchmark::State& state) {
  std::vector<string> names;
  // The runtime strings are made before the timed loop, so their conversion is not counted as
  // lookup time.
  for (const std::string& n : LookupNames()) names.emplace_back(n.c_str());
  for (const string& n : names) RuntimeLookupClass(n.Storage());  // fills the cache
  for (auto _ : state)
    for (const string& n : names) benchmark::DoNotOptimize(RuntimeLookupClass(n.Storage()));
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_LookupClassLinear(benchmark::State& state) {
  const std::vector<std::string>& names = LookupNames();
  for (auto _ : state) {
    for (const std::string& n : names) {
      RuntimeClass* found = nullptr;
      // The walk ends at the first match; a class without a name is passed over before ustrcmpi
      // could read it.
      for (RuntimeClass* c = GetClassListHead(); c && !found; c = c->next)
        if (c->name && ustrcmpi(stringStorage::CString(c->name), n.c_str()) == 0) found = c;
      benchmark::DoNotOptimize(found);
    }
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}

BENCHMARK(BM_NewAndUnlockObject);
BENCHMARK(BM_MallocAndFree64);
VQ_BENCH_RATIO("BM_NewAndUnlockObject", "BM_MallocAndFree64", 2.0);
BENCHMARK(BM_LookupClassCached);
BENCHMARK(BM_LookupClassLinear);
VQ_BENCH_RATIO("BM_LookupClassCached", "BM_LookupClassLinear", 0.1);

}  // namespace
