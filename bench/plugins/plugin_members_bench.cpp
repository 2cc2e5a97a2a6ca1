// A plug-in reading a property by name in a loop, against the generic getter
// called directly with the same field offset; and a method looked up again and
// again by the same prototype, against a hash look-up of the prototype's text.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "plugins/callbacks/PluginProperties.h"
#include "plugins/callbacks/PluginReflection.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/BenchRatio.h"

namespace {

constexpr int64_t kCalls = 1000000;
constexpr int32_t kWidthOffset = sizeof(RuntimeObject);
constexpr char kPrototype[] = "Count() As Integer";

extern "C" int32_t BenchGaugeCount(RuntimeObject*) { return 7; }

// A class as an image makes it: the property Width on a plain field, the method Count.
RuntimeObject* NewGauge() {
  static RuntimeClass* gauge = [] {
    RuntimeClass* cls = RuntimeNewClass(nullptr, 1, 0, 0, 0, 1);
    cls->name = string("BenchGauge").ExtractStringStorage();
    cls->instanceSize = int32_t(sizeof(RuntimeObject)) + 4;
    cls->methods[0] = {reinterpret_cast<void*>(BenchGaugeCount),
                       string("BenchGauge.Count%i4%o<BenchGauge>").ExtractStringStorage()};
    void* marker = reinterpret_cast<void*>(1);
    cls->properties[0] = {string("Width%i4%").ExtractStringStorage(), kWidthOffset, marker, marker};
    return RuntimeRegisterClass(cls);
  }();
  RuntimeObject* object = RuntimeNewObject(gauge);
  intSetter(object, kWidthOffset, 640);
  return object;
}

void BM_PropertyIntByName(benchmark::State& state) {
  RuntimeObject* gauge = NewGauge();
  int32_t value = 0;
  if (!VORNGetPropValueInt(gauge, "Width", &value) || value != 640) state.SkipWithError("Width not read");
  for (auto _ : state) {
    VORNGetPropValueInt(gauge, "Width", &value);
    benchmark::DoNotOptimize(value);
  }
  RuntimeUnlockObject(gauge);
}

void BM_DirectIntGetter(benchmark::State& state) {
  RuntimeObject* gauge = NewGauge();
  int32_t (*volatile getter)(RuntimeObject*, int32_t) = intGetter;  // called, as a plug-in would, not inlined
  int32_t value = 0;
  for (auto _ : state) {
    value = getter(gauge, kWidthOffset);
    benchmark::DoNotOptimize(value);
  }
  RuntimeUnlockObject(gauge);
}

void BM_ObjectMethodByPrototype(benchmark::State& state) {
  RuntimeObject* gauge = NewGauge();
  if (VORNLoadObjectMethod(gauge, kPrototype) != reinterpret_cast<void*>(BenchGaugeCount))
    state.SkipWithError("Count not found");
  for (auto _ : state) benchmark::DoNotOptimize(VORNLoadObjectMethod(gauge, kPrototype));
  RuntimeUnlockObject(gauge);
}

// The standard map keyed by the prototype, found by a key built from the text
// in a reused buffer, as a caller holding only the C text would.
void BM_StandardMapOfThePrototype(benchmark::State& state) {
  std::unordered_map<std::string, void*> map;
  map[kPrototype] = reinterpret_cast<void*>(BenchGaugeCount);
  std::string probe;
  probe.reserve(64);
  for (auto _ : state) {
    probe.assign(kPrototype);
    benchmark::DoNotOptimize(map.find(probe)->second);
  }
}

}  // namespace

BENCHMARK(BM_PropertyIntByName)->Iterations(kCalls);
BENCHMARK(BM_DirectIntGetter)->Iterations(kCalls);
BENCHMARK(BM_ObjectMethodByPrototype)->Iterations(kCalls);
BENCHMARK(BM_StandardMapOfThePrototype)->Iterations(kCalls);
VQ_BENCH_RATIO("BM_PropertyIntByName/iterations:1000000", "BM_DirectIntGetter/iterations:1000000", 3.0);
VQ_BENCH_RATIO("BM_ObjectMethodByPrototype/iterations:1000000", "BM_StandardMapOfThePrototype/iterations:1000000", 3.0);
