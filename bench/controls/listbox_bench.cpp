// The listbox's row engine and columns, without a display:
// - one screen's drawing pass (walk the rows shown from the top row, ask each
//   whether it is selected, paint it) of a 1,000,000-row list against a
//   100-row list: nothing may walk rows outside the view;
// - SelectAll and IsRowSelected on 1,000,000 rows against a std::vector<bool>
//   holding the same selection: the ranges cost per range, not per row;
// - laying out 64 columns of mixed expressions against reading their numbers
//   with strtod alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "controls/listbox/ColumnLayout.h"
#include "controls/listbox/rows/RowEngine.h"
#include "controls/listbox/rows/inert_engine_host.h"
#include "support/BenchRatio.h"

namespace {

constexpr int32_t kRowHeight = 16;
constexpr int32_t kScreenRows = 40;

// The drawing pass of one screen, as the owner's Draw walks it.
int64_t DrawScreen(RowEngine& engine, InertEngineHost& host) {
  VQ::Rect list = host.ListRect();
  int64_t painted = 0;
  int32_t top = list.top;
  for (int32_t row = engine.TopRow(); row < engine.RowCount() && top < list.bottom; row++, top += kRowHeight)
    painted += engine.IsRowSelected(row) ? 2 : 1;
  return painted;
}

void DrawOneScreen(benchmark::State& state, int32_t rows) {
  InertEngineHost host(kRowHeight, kScreenRows);
  RowEngine engine(&host, true, 1);
  engine.InsertRows(0, rows);
  // The same 40 disjoint ranges in both lists, and the view near the end.
  for (int32_t i = 0; i < 40; i++) engine.SetRowSelected(i * (rows / 40), true);
  engine.ScrollTo(rows - kScreenRows);
  for (auto _ : state) benchmark::DoNotOptimize(DrawScreen(engine, host));
}

void BM_ListboxDrawScreenOfAMillionRows(benchmark::State& state) { DrawOneScreen(state, 1000000); }
void BM_ListboxDrawScreenOfAHundredRows(benchmark::State& state) { DrawOneScreen(state, 100); }
BENCHMARK(BM_ListboxDrawScreenOfAMillionRows);
BENCHMARK(BM_ListboxDrawScreenOfAHundredRows);
VQ_BENCH_RATIO("BM_ListboxDrawScreenOfAMillionRows", "BM_ListboxDrawScreenOfAHundredRows", 1.2);

constexpr int32_t kMillion = 1000000;

void BM_ListboxSelectAllOfAMillion(benchmark::State& state) {
  InertEngineHost host(kRowHeight, kScreenRows);
  RowEngine engine(&host, true, 1);
  engine.InsertRows(0, kMillion);
  for (auto _ : state) {
    engine.SelectOnlyRow(5, false);
    engine.SelectAll();
    benchmark::DoNotOptimize(engine.SelectedCount());
  }
}

void BM_VectorBoolSelectAllOfAMillion(benchmark::State& state) {
  std::vector<bool> selected(kMillion, false);
  for (auto _ : state) {
    selected.assign(kMillion, false);
    selected[5] = true;
    selected.assign(kMillion, true);
    benchmark::DoNotOptimize(selected[kMillion - 1]);
  }
}
BENCHMARK(BM_ListboxSelectAllOfAMillion);
BENCHMARK(BM_VectorBoolSelectAllOfAMillion);
VQ_BENCH_RATIO("BM_ListboxSelectAllOfAMillion", "BM_VectorBoolSelectAllOfAMillion", 0.1);

// A thousand lookups spread over the rows, with everything selected.
void BM_ListboxIsRowSelected(benchmark::State& state) {
  InertEngineHost host(kRowHeight, kScreenRows);
  RowEngine engine(&host, true, 1);
  engine.InsertRows(0, kMillion);
  engine.SelectAll();
  for (auto _ : state) {
    int32_t hits = 0;
    for (int32_t r = 0; r < kMillion; r += 997) hits += engine.IsRowSelected(r);
    benchmark::DoNotOptimize(hits);
  }
}

void BM_VectorBoolIsRowSelected(benchmark::State& state) {
  std::vector<bool> selected(kMillion, true);
  for (auto _ : state) {
    int32_t hits = 0;
    for (int32_t r = 0; r < kMillion; r += 997) hits += selected[size_t(r)];
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_ListboxIsRowSelected);
BENCHMARK(BM_VectorBoolIsRowSelected);
// A lookup walks the ranges (one here) through two calls where the vector
// indexes a bit: a few times slower, the same at any row count.
VQ_BENCH_RATIO("BM_ListboxIsRowSelected", "BM_VectorBoolIsRowSelected", 10.0);

const char* const kMixed[] = {"40", "12%", "*", "2*", "80", "5%", "0.5*", "120"};

void BM_ListboxLayoutOf64Columns(benchmark::State& state) {
  ColumnLayout layout(1600);
  layout.SetListArea(0, 1600);
  layout.SetColumnCount(kListboxMaxColumns);
  for (int32_t col = 0; col < kListboxMaxColumns; col++) {
    layout.SetWidthExpression(col, string(kMixed[col % 8]));
    layout.SetMinWidthExpression(col, string("10"));
    layout.SetMaxWidthExpression(col, string(col % 2 ? "50%" : "-1"));
  }
  for (auto _ : state) {
    layout.LayoutColumns();
    benchmark::DoNotOptimize(layout.Column(kListboxMaxColumns - 1).right);
  }
}

void BM_StrtodOf192Expressions(benchmark::State& state) {
  std::vector<std::string> texts;
  for (int32_t col = 0; col < kListboxMaxColumns; col++) {
    texts.push_back(kMixed[col % 8]);
    texts.push_back("10");
    texts.push_back(col % 2 ? "50%" : "-1");
  }
  for (auto _ : state) {
    double sum = 0;
    for (const std::string& text : texts) sum += strtod(text.c_str(), nullptr);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ListboxLayoutOf64Columns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrtodOf192Expressions)->Unit(benchmark::kMicrosecond);
VQ_BENCH_RATIO("BM_ListboxLayoutOf64Columns", "BM_StrtodOf192Expressions", 20.0);

}  // namespace
