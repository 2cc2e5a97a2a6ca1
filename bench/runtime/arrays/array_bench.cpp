// Arrays: appending through the insert slot (amortised linear, next to
// std::vector), and sorting one million Int32 (random, rising then falling,
// and sawtooth, each order's two sides taking turns) and 100,000 strings
// through the sort slot next to std::sort with the same comparison on the
// same data.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/arrays/ArrayElementKinds.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/strings/RuntimeStringFoundation.h"
#include "support/BenchRatio.h"
#include "support/PassesInTurns.h"

namespace {

using InsertInt32 = void (*)(RuntimeArray*, int32_t, int32_t);
using SortSlot = void (*)(RuntimeArray*);

void BM_ArrayAppendInt32(benchmark::State& state) {
  const int32_t count = int32_t(state.range(0));
  for (auto _ : state) {
    RuntimeArray* a = CreateArray(1, kArrayInt32, -1);
    auto insert = reinterpret_cast<InsertInt32>(a->ops->insert);
    for (int32_t i = 0; i < count; ++i) insert(a, a->ops->ubound(a, 1) + 1, i);
    benchmark::DoNotOptimize(a->storage);
    RuntimeUnlockArray(a);
  }
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayAppendInt32)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity(benchmark::oN);

void BM_VectorAppendInt32(benchmark::State& state) {
  const int32_t count = int32_t(state.range(0));
  for (auto _ : state) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < count; ++i) v.insert(v.begin() + int32_t(v.size()), i);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_VectorAppendInt32)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity(benchmark::oN);

constexpr int32_t kIntCount = 1000000;
constexpr int32_t kStringCount = 100000;

const std::vector<int32_t>& RandomInts() {
  static const std::vector<int32_t> values = [] {
    std::mt19937 rng(42);
    std::vector<int32_t> v(kIntCount);
    for (int32_t& x : v) x = int32_t(rng());
    return v;
  }();
  return values;
}

// Orders shaped against a median-of-three pivot: rising then falling, and
// rising runs of 1,000.
const std::vector<int32_t>& OrganPipeInts() {
  static const std::vector<int32_t> values = [] {
    std::vector<int32_t> v(kIntCount);
    for (int32_t i = 0; i < kIntCount; ++i) v[size_t(i)] = i < kIntCount / 2 ? i : kIntCount - i;
    return v;
  }();
  return values;
}

const std::vector<int32_t>& SawtoothInts() {
  static const std::vector<int32_t> values = [] {
    std::vector<int32_t> v(kIntCount);
    for (int32_t i = 0; i < kIntCount; ++i) v[size_t(i)] = i % 1000;
    return v;
  }();
  return values;
}

// One pass of each side: the values copied into place and sorted, timed.
template <const std::vector<int32_t>& (*Values)()>
double ArraySortPass() {
  static RuntimeArray* a = CreateArray(1, kArrayInt32, kIntCount - 1);
  const std::vector<int32_t>& values = Values();
  auto sort = reinterpret_cast<SortSlot>(a->ops->sort);
  const auto start = std::chrono::steady_clock::now();
  memcpy(a->storage, values.data(), values.size() * sizeof(int32_t));
  sort(a);
  benchmark::DoNotOptimize(a->storage);
  return vqbench::SecondsSince(start);
}

template <const std::vector<int32_t>& (*Values)()>
double StdSortPass() {
  static std::vector<int32_t> v(kIntCount);
  const std::vector<int32_t>& values = Values();
  const auto start = std::chrono::steady_clock::now();
  memcpy(v.data(), values.data(), values.size() * sizeof(int32_t));
  std::sort(v.begin(), v.end(), [](int32_t x, int32_t y) { return y > x; });
  benchmark::DoNotOptimize(v.data());
  return vqbench::SecondsSince(start);
}

// The array's sort and std::sort take turns, a pass each per round, so that
// both meet the same load on a shared machine; the ratio is of their medians.
constexpr int kSortRounds = 9;
template <const std::vector<int32_t>& (*Values)()>
vqbench::PassesInTurns gSorts(ArraySortPass<Values>, StdSortPass<Values>, 1);

template <const std::vector<int32_t>& (*Values)()>
void BM_ArraySortInt32(benchmark::State& state) {
  gSorts<Values>.Report(state, vqbench::kSubjectSide);
  state.SetItemsProcessed(state.iterations() * kIntCount);
}

template <const std::vector<int32_t>& (*Values)()>
void BM_StdSortInt32(benchmark::State& state) {
  gSorts<Values>.Report(state, vqbench::kBaselineSide);
  state.SetItemsProcessed(state.iterations() * kIntCount);
}

// Both sides of the values' pair, a run of each reporting one round.
#define VQ_SORT_IN_TURNS(values, subject, baseline)                                                       \
  BENCHMARK_TEMPLATE(BM_ArraySortInt32, values)                                                           \
      ->Name(subject)                                                                                     \
      ->Apply(vqbench::InTurns<1, kSortRounds, benchmark::kMillisecond>);                                 \
  BENCHMARK_TEMPLATE(BM_StdSortInt32, values)                                                             \
      ->Name(baseline)                                                                                    \
      ->Apply(vqbench::InTurns<1, kSortRounds, benchmark::kMillisecond>)
VQ_SORT_IN_TURNS(RandomInts, "BM_ArraySortInt32", "BM_StdSortInt32");
VQ_SORT_IN_TURNS(OrganPipeInts, "BM_ArraySortOrganPipeInt32", "BM_StdSortOrganPipeInt32");
VQ_SORT_IN_TURNS(SawtoothInts, "BM_ArraySortSawtoothInt32", "BM_StdSortSawtoothInt32");

// Words of mixed case, so that the comparison folds; each iteration starts from
// the same order (the array keeps its one reference per slot throughout).
RuntimeArray* RandomStrings() {
  std::mt19937 rng(7);
  RuntimeArray* a = CreateArray(1, kArrayString, kStringCount - 1);
  auto* slots = static_cast<stringStorage**>(a->storage);
  for (int32_t i = 0; i < kStringCount; ++i) {
    std::string word;
    for (int k = 0, len = 4 + int(rng() % 12); k < len; ++k) word += char((rng() % 2 ? 'a' : 'A') + rng() % 26);
    slots[i] = StringFromCString(word.c_str());
  }
  return a;
}

void BM_ArraySortStrings(benchmark::State& state) {
  RuntimeArray* a = RandomStrings();
  auto* slots = static_cast<stringStorage**>(a->storage);
  std::vector<stringStorage*> order(slots, slots + kStringCount);
  auto sort = reinterpret_cast<SortSlot>(a->ops->sort);
  for (auto _ : state) {
    memcpy(slots, order.data(), order.size() * sizeof(stringStorage*));
    sort(a);
    benchmark::DoNotOptimize(a->storage);
  }
  memcpy(slots, order.data(), order.size() * sizeof(stringStorage*));
  RuntimeUnlockArray(a);
  state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(BM_ArraySortStrings)->Unit(benchmark::kMillisecond);

void BM_StdSortStrings(benchmark::State& state) {
  RuntimeArray* a = RandomStrings();
  auto* slots = static_cast<stringStorage**>(a->storage);
  std::vector<stringStorage*> order(slots, slots + kStringCount), v(order.size());
  for (auto _ : state) {
    memcpy(v.data(), order.data(), order.size() * sizeof(stringStorage*));
    std::sort(v.begin(), v.end(), [](stringStorage* x, stringStorage* y) { return CompareArrayStrings(y, x) > 0; });
    benchmark::DoNotOptimize(v.data());
  }
  RuntimeUnlockArray(a);
  state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(BM_StdSortStrings)->Unit(benchmark::kMillisecond);

// Appends cost a few times a vector's (one indirect call and a bounds read each;
// an append into room makes no further call); the sorts are within 1.3 times
// std::sort with the same comparison, and the shaped orders within a few times.
VQ_BENCH_RATIO("BM_ArrayAppendInt32/1048576", "BM_VectorAppendInt32/1048576", 4);
VQ_BENCH_RATIO("BM_ArraySortInt32/iterations:1/repeats:9/manual_time",
               "BM_StdSortInt32/iterations:1/repeats:9/manual_time", 1.3);
VQ_BENCH_RATIO("BM_ArraySortOrganPipeInt32/iterations:1/repeats:9/manual_time",
               "BM_StdSortOrganPipeInt32/iterations:1/repeats:9/manual_time", 4);
VQ_BENCH_RATIO("BM_ArraySortSawtoothInt32/iterations:1/repeats:9/manual_time",
               "BM_StdSortSawtoothInt32/iterations:1/repeats:9/manual_time", 4);
VQ_BENCH_RATIO("BM_ArraySortStrings", "BM_StdSortStrings", 1.3);

}  // namespace
