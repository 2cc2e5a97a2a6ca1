// Sorting the listbox's rows by a text column, without a display:
// - 100,000 flat rows against std::stable_sort of the same strings with the
//   same case-insensitive comparison: the row list is ordered with one merge
//   sort of the groups and rebuilt once, not moved block by block;
// - 100,000 rows in folders of 100 (every level sorted) against the flat list.
// Each run puts the rows back in their shuffled order first, untimed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "controls/listbox/rows/ListRows.h"
#include "controls/listbox/rows/inert_rows_host.h"
#include "controls/listbox/rows/ListSort.h"
#include "runtime/text/TextEntryPoints.h"
#include "support/BenchRatio.h"

namespace {

constexpr int32_t kSortRows = 100000;
constexpr int32_t kFolderSize = 100;

using SortBenchHost = InertRowsHost;

// Random words of mixed case, the same for every benchmark.
const std::vector<string>& Words() {
  static const std::vector<string> words = [] {
    std::mt19937 random(42);
    std::vector<string> out;
    for (int32_t i = 0; i < kSortRows; i++) {
      std::string w;
      for (int k = 0; k < 8; k++) w += char((random() % 2 ? 'a' : 'A') + random() % 26);
      out.push_back(string(w.c_str()));
    }
    return out;
  }();
  return words;
}

void SortRowsOfDepths(benchmark::State& state, bool folders) {
  SortBenchHost host;
  ListRows rows(&host);
  for (int32_t i = 0; i < kSortRows; i++) {
    CellEntry* cell = new CellEntry(0);
    cell->mText = Words()[size_t(i)];
    rows.AppendRowEntry(cell, int16_t(folders && i % kFolderSize != 0 ? 1 : 0), -1);
  }
  std::vector<RowEntry*> shuffled;
  for (int32_t i = 0; i < kSortRows; i++) shuffled.push_back(rows.GetRowEntry(i));
  std::unordered_map<RowEntry*, int32_t> position;
  std::vector<int32_t> back(static_cast<size_t>(kSortRows));
  for (auto _ : state) {
    state.PauseTiming();
    for (int32_t i = 0; i < kSortRows; i++) position[rows.GetRowEntry(i)] = i;
    for (int32_t i = 0; i < kSortRows; i++) back[size_t(i)] = position[shuffled[size_t(i)]];
    rows.ReorderRows(back);
    state.ResumeTiming();
    benchmark::DoNotOptimize(SortListRows(rows, 0, kSortAscending, nullptr));
  }
}

void BM_ListboxSortFlat(benchmark::State& state) { SortRowsOfDepths(state, false); }
void BM_ListboxSortFolders(benchmark::State& state) { SortRowsOfDepths(state, true); }

void BM_StableSortStrings(benchmark::State& state) {
  std::vector<stringStorage*> shuffled;
  for (const string& w : Words()) shuffled.push_back(w.Storage());
  std::vector<stringStorage*> texts;
  for (auto _ : state) {
    state.PauseTiming();
    texts = shuffled;
    state.ResumeTiming();
    std::stable_sort(texts.begin(), texts.end(),
                     [](stringStorage* a, stringStorage* b) { return RuntimeStringCompare(a, b) < 0; });
    benchmark::DoNotOptimize(texts.data());
  }
}

BENCHMARK(BM_ListboxSortFlat)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListboxSortFolders)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortStrings)->UseRealTime()->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO("BM_ListboxSortFlat/real_time", "BM_StableSortStrings/real_time", 1.5);
VQ_BENCH_RATIO("BM_ListboxSortFolders/real_time", "BM_ListboxSortFlat/real_time", 2.0);

}  // namespace
