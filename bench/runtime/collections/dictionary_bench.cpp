// The Dictionary against std::unordered_map keyed by the same variants with the
// same hash and equality: inserting and looking up one million integer keys and
// 100,000 string keys (looked up in another casing).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/collections/Dictionary.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/variants/Variant.h"
#include "support/BenchRatio.h"

namespace {

// Times four pairs of benchmarks, each running the same keys through a Dictionary and through a
// std::unordered_map. The key sets are built once and shared by both sides, and fill helpers load
// either container. Insert runs time the filling of a new container and leave its release out,
// while lookup runs fill one container before the loop and time only the queries. The map stores
// bare pointers, so the helpers around it take and drop the object references by hand.
struct VariantHasher {
  // The cast to uint32_t keeps a negative hash from being sign-extended where size_t is wider than
  // 32 bits.
  size_t operator()(RuntimeObject* v) const { return uint32_t(VariantHash(v)); }
};
struct VariantEquality {
  bool operator()(RuntimeObject* a, RuntimeObject* b) const { return VariantEqual(a, b) != 0; }
};
using VariantMap = std::unordered_map<RuntimeObject*, RuntimeObject*, VariantHasher, VariantEquality>;

RuntimeObject* BoxedText(const std::string& text) {
  stringStorage* s = stringStorage::FromBytes(text.data(), uint32_t(text.size()), kEncodingUTF8);
  RuntimeObject* v = StringToVariant(s);
  // The variant keeps the text alive from here on, so the local reference is dropped.
  stringStorage::RemoveReference(s);
  return v;
}

// Keys to insert and equal keys (other objects) to look up, kept for the whole run.
struct Keys {
  std::vector<RuntimeObject*> inserted, looked;
};

const Keys& IntegerKeys() {
  static const Keys keys = [] {
    Keys k;
    std::mt19937 random(7);
    for (int32_t i = 0; i < 1000000; ++i) {
      // The mask clears the sign bit, leaving 0 to 2147483647. Draws can repeat: a million of them
      // give roughly 230 equal pairs, so a filled container ends slightly below a million entries.
      int32_t n = int32_t(random() & 0x7FFFFFFF);
      k.inserted.push_back(Int32ToVariant(n));
      // Boxed a second time so that a lookup can't succeed by comparing pointers alone.
      k.looked.push_back(Int32ToVariant(n));
    }
    return k;
  }();
  return keys;
}

const Keys& TextKeys() {
  static const Keys keys = [] {
    Keys k;
    for (int32_t i = 0; i < 100000; ++i) {
      std::string name = "entry" + std::to_string(i) + "name";
      k.inserted.push_back(BoxedText(name));
      // Digits are unchanged, so "entry12name" is looked up as "ENTRY12NAME" and is found only if
      // both hash and equality ignore case.
      for (char& c : name) c = char(toupper(c));
      k.looked.push_back(BoxedText(name));
    }
    return k;
  }();
  return keys;
}

// One boxed value shared by every entry, which keeps the boxing of values out of the insert
// timings.
RuntimeObject* TheValue() {
  static RuntimeObject* value = Int32ToVariant(1);
  return value;
}

void FillDictionary(RuntimeObject* d, const Keys& keys) {
  for (RuntimeObject* key : keys.inserted) dictionaryValueSetter(d, key, TheValue());
}

void FillMap(VariantMap& map, const Keys& keys) {
  for (RuntimeObject* key : keys.inserted) {
    auto result = map.emplace(key, TheValue());
    // A repeated key leaves the map as it was, so references are taken only for a stored entry;
    // otherwise EmptyMap would release fewer than were taken.
    if (result.second) {
      RuntimeLockObject(key);
      RuntimeLockObject(TheValue());
    }
  }
}

// Drops the two references FillMap took per entry. The pointers stay in the map, which must then
// be cleared or destroyed.
void EmptyMap(VariantMap& map) {
  for (auto& entry : map) {
    RuntimeUnlockObject(entry.first);
    RuntimeUnlockObject(entry.second);
  }
}

void DictionaryInsert(benchmark::State& state, const Keys& keys) {
  for (auto _ : state) {
    RuntimeObject* d = ObjectDefinition::NewInstance(GetDictionaryDefinition());
    FillDictionary(d, keys);
    benchmark::DoNotOptimize(dictionaryCount(d));
    state.PauseTiming();
    RuntimeUnlockObject(d);
    state.ResumeTiming();
  }
}

void MapInsert(benchmark::State& state, const Keys& keys) {
  for (auto _ : state) {
    VariantMap map;
    FillMap(map, keys);
    benchmark::DoNotOptimize(map.size());
    state.PauseTiming();
    EmptyMap(map);
    // Frees the nodes while the clock is stopped, so the destructor meets an empty map once timing
    // resumes.
    map.clear();
    state.ResumeTiming();
  }
}

void DictionaryLookup(benchmark::State& state, const Keys& keys) {
  RuntimeObject* d = ObjectDefinition::NewInstance(GetDictionaryDefinition());
  FillDictionary(d, keys);
  for (auto _ : state) {
    int32_t found = 0;
    for (RuntimeObject* key : keys.looked) found += dictionaryHasKey(d, key);
    benchmark::DoNotOptimize(found);
  }
  RuntimeUnlockObject(d);
}

void MapLookup(benchmark::State& state, const Keys& keys) {
  VariantMap map;
  FillMap(map, keys);
  for (auto _ : state) {
    int32_t found = 0;
    for (RuntimeObject* key : keys.looked) found += int32_t(map.count(key));
    benchmark::DoNotOptimize(found);
  }
  EmptyMap(map);
}

// The key set is an argument, so its first-time construction finishes before the timed loop
// starts.
void BM_DictionaryInsertIntegers(benchmark::State& state) { DictionaryInsert(state, IntegerKeys()); }
void BM_VariantMapInsertIntegers(benchmark::State& state) { MapInsert(state, IntegerKeys()); }
void BM_DictionaryLookupIntegers(benchmark::State& state) { DictionaryLookup(state, IntegerKeys()); }
void BM_VariantMapLookupIntegers(benchmark::State& state) { MapLookup(state, IntegerKeys()); }
void BM_DictionaryInsertTexts(benchmark::State& state) { DictionaryInsert(state, TextKeys()); }
void BM_VariantMapInsertTexts(benchmark::State& state) { MapInsert(state, TextKeys()); }
void BM_DictionaryLookupTexts(benchmark::State& state) { DictionaryLookup(state, TextKeys()); }
void BM_VariantMapLookupTexts(benchmark::State& state) { MapLookup(state, TextKeys()); }

BENCHMARK(BM_DictionaryInsertIntegers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariantMapInsertIntegers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryLookupIntegers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariantMapLookupIntegers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryInsertTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariantMapInsertTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryLookupTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariantMapLookupTexts)->Unit(benchmark::kMillisecond);

// The names must match the registered ones exactly; adding Iterations, Repetitions or manual
// timing above would append a suffix needed here too.
VQ_BENCH_RATIO("BM_DictionaryInsertIntegers", "BM_VariantMapInsertIntegers", 2.0);
VQ_BENCH_RATIO("BM_DictionaryLookupIntegers", "BM_VariantMapLookupIntegers", 2.0);
VQ_BENCH_RATIO("BM_DictionaryInsertTexts", "BM_VariantMapInsertTexts", 2.0);
VQ_BENCH_RATIO("BM_DictionaryLookupTexts", "BM_VariantMapLookupTexts", 2.0);

}  // namespace
