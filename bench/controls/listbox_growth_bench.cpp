// The listbox's rows and selection at 10,000 and at 100,000 rows, without a
// display (the row list over its engine), each figure the time of one call:
// - selecting every other row, row after row, until half the rows are
//   selected ranges of one row each: from the first row down, and from the
//   last row up;
// - deselecting those rows again from the first one down;
// - removing row 1 of a list whose every other row is selected (half as many
//   ranges as rows), every later row and range moving up;
// - each child an ExpandRow handler adds to a folder that ends up holding
//   nearly all the rows, and each child its collapse removes; 100 rows
//   follow the folder;
// - a log window that keeps its last rows: a row added at the end and the
//   first one removed, with no row selected and with the last row selected;
//   and a row inserted in the middle with the first one removed;
// - rows removed from the middle while the selected rows' entries are
//   followed (as a sort's handlers are), none, a tenth or all rows selected;
// the figure at 100,000 rows against the same at 10,000; a block sequence
// filled at its end, per element at 4,000,000 against 400,000. And inserting a row
// before the first and removing it again against the same records moved in
// and out of the front of a std::vector of pointers, at 100,000 rows; the
// first row's removal among half as many ranges as rows is reported beside
// it, those ranges moving with the rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "controls/listbox/rows/ListRows.h"
#include "controls/listbox/rows/RowEngine.h"
#include "controls/listbox/rows/inert_engine_host.h"
#include "controls/listbox/rows/inert_rows_host.h"
#include "support/BenchRatio.h"
#include "support/PassesInTurns.h"

namespace {

constexpr int32_t kRowsAfterFolder = 100;
constexpr int32_t kCallsPerRun = 1000;


// The row list's host: the engine hears of every row, and ExpandRow adds
// `children` rows.
class GrowthRowsHost : public InertRowsHost {
 public:
  explicit GrowthRowsHost(RowEngine* engine) : mEngine(engine) {}
  void RowsInserted(int32_t at, int32_t count) override { mEngine->InsertRows(at, count); }
  bool RowsRemoving(int32_t first, int32_t count) override { return mEngine->RowsRemoving(first, count); }
  void RowsRemoved(int32_t first, int32_t count, bool told) override { mEngine->RowsRemoved(first, count, told); }
  void SetEngineRowCount(int32_t count) override { mEngine->ResetRowCount(count); }
  void FireExpandRow(int32_t) override {
    for (int32_t i = 0; i < children; i++) rows->AddRow(mText, -1);
  }
  ListRows* rows = nullptr;
  int32_t children = 0;

 private:
  RowEngine* mEngine;
  const string mText{"child"};
};

struct GrowthList {
  explicit GrowthList(int32_t count) {
    listHost.rows = &rows;
    rows.mHierarchical = true;
    for (int32_t i = 0; i < count; i++) rows.AppendRowEntry(new CellEntry(0), 0, -1);
  }
  void SelectEveryOtherRow() {
    for (int32_t r = 0; r < rows.Count(); r += 2) engine.SetRowSelected(r, true);
  }
  void SelectEveryOtherRowFromTheEnd() {
    for (int32_t r = (rows.Count() - 1) / 2 * 2; r >= 0; r -= 2) engine.SetRowSelected(r, true);
  }
  void DeselectEveryOtherRow() {
    for (int32_t r = 0; r < rows.Count(); r += 2) engine.SetRowSelected(r, false);
  }
  InertEngineHost engineHost{16, 40};  // one screen of 40 rows
  RowEngine engine{&engineHost, true, 1};
  GrowthRowsHost listHost{&engine};
  ListRows rows{&listHost};
};

template <class Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return vqbench::SecondsSince(start);
}

// The figure is per row selected.
void SelectEveryOtherRow(benchmark::State& state, bool fromTheEnd) {
  const int32_t count = int32_t(state.range(0));
  GrowthList list(count);
  for (auto _ : state) {
    list.engine.ClearSelectionQuietly();
    state.SetIterationTime(Seconds([&] {
                             if (fromTheEnd)
                               list.SelectEveryOtherRowFromTheEnd();
                             else
                               list.SelectEveryOtherRow();
                           }) /
                           (count / 2));
  }
}

void BM_ListboxSelectEveryOtherRow(benchmark::State& state) { SelectEveryOtherRow(state, false); }
void BM_ListboxSelectEveryOtherRowFromTheEnd(benchmark::State& state) { SelectEveryOtherRow(state, true); }

void BM_ListboxDeselectFromTheFront(benchmark::State& state) {
  const int32_t count = int32_t(state.range(0));
  GrowthList list(count);
  for (auto _ : state) {
    list.SelectEveryOtherRow();
    state.SetIterationTime(Seconds([&] { list.DeselectEveryOtherRow(); }) / (count / 2));
  }
}

// Row 1 goes, a row not selected and a selected one in turn; as many rows
// come back there afterwards, every other one selected, so that every run
// starts from as many rows and about as many ranges.
void BM_ListboxRemoveAmongRanges(benchmark::State& state) {
  const int32_t count = int32_t(state.range(0));
  GrowthList list(count);
  list.SelectEveryOtherRow();
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] {
                             for (int32_t i = 0; i < kCallsPerRun; i++) list.rows.RemoveRow(1);
                           }) /
                           kCallsPerRun);
    for (int32_t i = 0; i < kCallsPerRun; i++) {
      list.rows.InsertRowEntry(1, new CellEntry(0), 0, -1);
      if (i % 2 == 0) list.engine.SetRowSelected(1, true);
    }
  }
}

// The figure is per child, of the expansion or of the collapse.
void ExpandAndCollapse(benchmark::State& state, bool timeCollapse) {
  const int32_t children = int32_t(state.range(0));
  GrowthList list(0);
  list.rows.AppendRowEntry(new CellEntry(0), 0, 0);
  for (int32_t i = 0; i < kRowsAfterFolder; i++) list.rows.AppendRowEntry(new CellEntry(0), 0, -1);
  list.listHost.children = children;
  for (auto _ : state) {
    const double expand = Seconds([&] { list.rows.ExpandRow(0); });
    const double collapse = Seconds([&] { list.rows.CollapseRow(0); });
    state.SetIterationTime((timeCollapse ? collapse : expand) / children);
  }
}

void BM_ListboxExpandChildren(benchmark::State& state) { ExpandAndCollapse(state, false); }
void BM_ListboxCollapseChildren(benchmark::State& state) { ExpandAndCollapse(state, true); }

void BM_ListboxInsertRemoveFirstRow(benchmark::State& state) {
  GrowthList list(int32_t(state.range(0)));
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] {
                             for (int32_t i = 0; i < kCallsPerRun; i++) {
                               list.rows.InsertRowEntry(0, new CellEntry(0), 0, -1);
                               list.rows.RemoveRow(0);
                             }
                           }) /
                           kCallsPerRun);
  }
}

void BM_ListboxRemoveFirstRowAmongRanges(benchmark::State& state) {
  GrowthList list(int32_t(state.range(0)));
  list.SelectEveryOtherRow();
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] {
                             for (int32_t i = 0; i < kCallsPerRun; i++) {
                               list.rows.InsertRowEntry(0, new CellEntry(0), 0, -1);
                               list.rows.RemoveRow(0);
                             }
                           }) /
                           kCallsPerRun);
  }
}

// One call is a row added (at the end, or in the middle) and the first row
// removed, the count staying the same.
void AddAndRemoveFirst(benchmark::State& state, bool lastSelected, bool inTheMiddle) {
  const int32_t count = int32_t(state.range(0));
  GrowthList list(count);
  if (lastSelected) list.engine.SetRowSelected(count - 1, true);
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] {
                             for (int32_t i = 0; i < kCallsPerRun; i++) {
                               if (inTheMiddle)
                                 list.rows.InsertRowEntry(count / 2, new CellEntry(0), 0, -1);
                               else
                                 list.rows.AppendRowEntry(new CellEntry(0), 0, -1);
                               list.rows.RemoveRow(0);
                             }
                           }) /
                           kCallsPerRun);
  }
}

void BM_ListboxLogWindow(benchmark::State& state) { AddAndRemoveFirst(state, false, false); }
void BM_ListboxLogWindowLastSelected(benchmark::State& state) { AddAndRemoveFirst(state, true, false); }
void BM_ListboxInsertMiddleRemoveFirst(benchmark::State& state) { AddAndRemoveFirst(state, false, true); }

// Rows removed from the middle inside a sort's handler, the selected rows'
// entries followed through it as the sort follows them; range(1) is the share
// of the rows selected, in percent (none, every tenth, all). Per removal; as
// many rows come back afterwards, untimed.
void BM_ListboxRemoveWhileSelectionFollowed(benchmark::State& state) {
  const int32_t count = int32_t(state.range(0));
  const int32_t percent = int32_t(state.range(1));
  GrowthList list(count);
  for (auto _ : state) {
    list.engine.ClearSelectionQuietly();
    if (percent == 100) {
      list.engine.SelectRange(0, count - 1);
    } else if (percent > 0) {
      for (int32_t r = 0; r < count; r += 100 / percent) list.engine.SetRowSelected(r, true);
    }
    std::vector<const RowEntry*> entries;
    for (int32_t r = 0; r < count; r++)
      if (list.engine.IsRowSelected(r)) entries.push_back(list.rows.GetRowEntry(r));
    const ListRows::FollowedEntries followed(&list.rows, std::move(entries));
    state.SetIterationTime(Seconds([&] {
                             for (int32_t i = 0; i < kCallsPerRun; i++) list.rows.RemoveRow(count / 2 - i);
                           }) /
                           kCallsPerRun);
    benchmark::DoNotOptimize(followed.Count());
    for (int32_t i = 0; i < kCallsPerRun; i++) list.rows.InsertRowEntry(count / 2 - kCallsPerRun, new CellEntry(0), 0, -1);
  }
}

// A block sequence filled at its end, per element, at range(0) elements.
void BM_BlockSequenceAppend(benchmark::State& state) {
  const int32_t count = int32_t(state.range(0));
  for (auto _ : state) {
    BlockSequence<RowEntry*> sequence;
    state.SetIterationTime(Seconds([&] {
                             for (int32_t i = 0; i < count; i++) sequence.Insert(i, nullptr);
                           }) /
                           count);
    benchmark::DoNotOptimize(sequence.Count());
  }
}

// The same records made, moved in at the front and out again, and freed.
void BM_VectorInsertEraseFirst(benchmark::State& state) {
  std::vector<RowEntry*> entries;
  for (int64_t i = 0; i < state.range(0); i++) entries.push_back(new RowEntry(new CellEntry(0)));
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] {
                             for (int32_t i = 0; i < kCallsPerRun; i++) {
                               entries.insert(entries.begin(), new RowEntry(new CellEntry(0)));
                               delete entries.front();
                               entries.erase(entries.begin());
                             }
                             benchmark::DoNotOptimize(entries.data());
                           }) /
                           kCallsPerRun);
  }
  for (RowEntry* entry : entries) delete entry;
}

BENCHMARK(BM_ListboxSelectEveryOtherRow)->Arg(10000)->Arg(100000)->Iterations(4)->UseManualTime();
BENCHMARK(BM_ListboxSelectEveryOtherRowFromTheEnd)->Arg(10000)->Arg(100000)->Iterations(4)->UseManualTime();
BENCHMARK(BM_ListboxDeselectFromTheFront)->Arg(10000)->Arg(100000)->Iterations(4)->UseManualTime();
BENCHMARK(BM_ListboxRemoveAmongRanges)->Arg(10000)->Arg(100000)->Iterations(4)->UseManualTime();
BENCHMARK(BM_ListboxExpandChildren)->Arg(10000)->Arg(100000)->Iterations(2)->UseManualTime();
BENCHMARK(BM_ListboxCollapseChildren)->Arg(10000)->Arg(100000)->Iterations(2)->UseManualTime();
BENCHMARK(BM_ListboxLogWindow)->Arg(10000)->Arg(100000)->Iterations(4)->UseManualTime();
BENCHMARK(BM_ListboxLogWindowLastSelected)->Arg(10000)->Arg(100000)->Iterations(4)->UseManualTime();
BENCHMARK(BM_ListboxInsertMiddleRemoveFirst)->Arg(10000)->Arg(100000)->Iterations(4)->UseManualTime();
BENCHMARK(BM_ListboxRemoveWhileSelectionFollowed)
    ->ArgsProduct({{10000, 100000}, {0, 10, 100}})
    ->Iterations(4)
    ->UseManualTime();
BENCHMARK(BM_BlockSequenceAppend)->Arg(400000)->Arg(4000000)->Iterations(2)->UseManualTime();
BENCHMARK(BM_ListboxInsertRemoveFirstRow)->Arg(100000)->Iterations(4)->UseManualTime();
BENCHMARK(BM_ListboxRemoveFirstRowAmongRanges)->Arg(100000)->Iterations(4)->UseManualTime();
BENCHMARK(BM_VectorInsertEraseFirst)->Arg(100000)->Iterations(4)->UseManualTime();

#define VQ_GROWTH(name, iterations, target)                                           \
  VQ_BENCH_RATIO(#name "/100000/iterations:" #iterations "/manual_time",             \
                 #name "/10000/iterations:" #iterations "/manual_time", target)
VQ_GROWTH(BM_ListboxSelectEveryOtherRow, 4, 2.0);
VQ_GROWTH(BM_ListboxSelectEveryOtherRowFromTheEnd, 4, 2.0);
VQ_GROWTH(BM_ListboxDeselectFromTheFront, 4, 2.0);
VQ_GROWTH(BM_ListboxRemoveAmongRanges, 4, 2.0);
VQ_GROWTH(BM_ListboxExpandChildren, 2, 2.0);
VQ_GROWTH(BM_ListboxCollapseChildren, 2, 2.0);
VQ_GROWTH(BM_ListboxLogWindow, 4, 2.0);
VQ_GROWTH(BM_ListboxLogWindowLastSelected, 4, 2.0);
VQ_GROWTH(BM_ListboxInsertMiddleRemoveFirst, 4, 2.0);
#undef VQ_GROWTH
#define VQ_FOLLOWED(percent)                                                                          \
  VQ_BENCH_RATIO("BM_ListboxRemoveWhileSelectionFollowed/100000/" #percent "/iterations:4/manual_time", \
                 "BM_ListboxRemoveWhileSelectionFollowed/10000/" #percent "/iterations:4/manual_time", 2.0)
VQ_FOLLOWED(0);
VQ_FOLLOWED(10);
VQ_FOLLOWED(100);
#undef VQ_FOLLOWED
VQ_BENCH_RATIO("BM_BlockSequenceAppend/4000000/iterations:2/manual_time",
               "BM_BlockSequenceAppend/400000/iterations:2/manual_time", 2.0);
VQ_BENCH_RATIO("BM_ListboxInsertRemoveFirstRow/100000/iterations:4/manual_time",
               "BM_VectorInsertEraseFirst/100000/iterations:4/manual_time", 2.0);
VQ_BENCH_RATIO_REPORTED("BM_ListboxRemoveFirstRowAmongRanges/100000/iterations:4/manual_time",
                        "BM_VectorInsertEraseFirst/100000/iterations:4/manual_time");

}  // namespace
