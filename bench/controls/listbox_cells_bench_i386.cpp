// Reading every cell of a 100,000-row, three-column Listbox through the Cell
// getter from compiled code, against reading the same texts from a
// std::vector in C++, in the same run (scripts/bench.sh gives the run an X
// server: the list has its pane in a shown window).
//
// The compiled side is a loop of real i386 code made by the image toolkit
// (listbox_cells_image.c), placed and bound as the loader does it: each call
// goes through the entry point's checks of row and column and the row's cell
// chain, and answers a counted reference that the loop lets go. The baseline
// copies each text out of the vector, which is what a reader that owns its
// text does there. Within 5 times the baseline: the checks and the chain stay
// cheap.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controls/listbox/ListboxEntryPoints.h"
#include "controls/listbox/RuntimeListbox.h"
#include "runtime/image/ImageLoader.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "windows/x11/pane_fixture.h"

namespace listbox_cells_bench {

constexpr int32_t kRows = 100000;
constexpr int32_t kColumns = 3;

std::string CellText(int32_t row, int32_t column) {
  return "cell " + std::to_string(row) + "." + std::to_string(column);
}

// A shown window with one three-column Listbox holding every row.
struct FilledList {
  FilledList() {
    window = new panes::TestWindow(420, 440);
    list = ObjectDefinition::NewInstance(GetListboxDefinition());
    ListboxObject* l = AsListbox(list);
    l->control.visible = l->control.enabled = 1;
    l->columnCount = kColumns;
    l->headingIndex = -1;
    VQ::SetRect(&l->control.bounds, 10, 10, 410, 430);
    l->control.nativeWindow = static_cast<SubPane*>(window);
    ListboxCreatePane(list);
    auto* pane = dynamic_cast<RuntimeListbox*>(l->control.pane);
    window->ShowAndWait();
    for (int32_t r = 0; r < kRows; r++) {
      const int32_t row = pane->AddRow(string(CellText(r, 0).c_str()), false);
      for (int32_t c = 1; c < kColumns; c++) pane->SetCellText(row, c, string(CellText(r, c).c_str()), false);
    }
  }
  ~FilledList() {
    window->Dispose();
    RuntimeUnlockObject(list);
    vqbench::Pump();
  }
  panes::TestWindow* window;
  RuntimeObject* list;
};

// The same texts, row by row.
const std::vector<std::string>& VectorTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    t.reserve(size_t(kRows) * kColumns);
    for (int32_t r = 0; r < kRows; r++)
      for (int32_t c = 0; c < kColumns; c++) t.push_back(CellText(r, c));
    return t;
  }();
  return texts;
}

int64_t ExpectedTotal() {
  int64_t total = 0;
  for (const std::string& s : VectorTexts()) total += int64_t(s.size());
  return total;
}

using CellReader = int32_t (*)(RuntimeObject* list, int32_t rows, int32_t columns);

// The image's reading loop, its code placed and bound; nil, reported, when
// the image cannot be read.
CellReader ImageReader() {
  static CellReader reader = [] {
    auto* parts = new ImageParts;
    std::string error;
    FILE* file = fopen(VQ_LISTBOX_CELLS_IMAGE, "rb");
    bool ok = file && fseeko(file, 0, SEEK_END) == 0;
    if (ok) ok = ReadImageFromSection(file, uint64_t(ftello(file)), 0, 0, *parts, error) && ApplyImageImports(*parts, error);
    if (file) fclose(file);
    if (!ok) {
      fprintf(stderr, "%s: %s\n", VQ_LISTBOX_CELLS_IMAGE, error.empty() ? "cannot be read" : error.c_str());
      delete parts;
      return CellReader(nullptr);
    }
    return reinterpret_cast<CellReader (*)()>(parts->code)();
  }();
  return reader;
}

void BM_CompiledCodeReadsEveryListboxCell(benchmark::State& state) {
  if (!vqbench::HaveDisplay()) return state.SkipWithError("no X display");
  CellReader reader = ImageReader();
  if (!reader) return state.SkipWithError("the benchmark's image cannot be loaded");
  FilledList fixture;
  // The getter the image is bound to, read once from here: the same texts.
  stringStorage* last = listGetCell(fixture.list, kRows - 1, kColumns - 1);
  const bool same = last && CellText(kRows - 1, kColumns - 1) == stringStorage::CString(last);
  stringStorage::RemoveReference(last);
  if (!same) return state.SkipWithError("the list's texts differ");
  int64_t total = 0;
  for (auto _ : state) total = reader(fixture.list, kRows, kColumns);
  if (total != ExpectedTotal()) state.SkipWithError("cells missing");
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_CompiledCodeReadsEveryListboxCell)->Unit(benchmark::kMillisecond);

void BM_CopyEveryTextFromVector(benchmark::State& state) {
  const std::vector<std::string>& texts = VectorTexts();
  int64_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (int32_t r = 0; r < kRows; r++)
      for (int32_t c = 0; c < kColumns; c++) {
        std::string text = texts[size_t(r) * kColumns + size_t(c)];
        benchmark::DoNotOptimize(text.data());
        total += int64_t(text.size());
      }
  }
  if (total != ExpectedTotal()) state.SkipWithError("texts missing");
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_CopyEveryTextFromVector)->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_CompiledCodeReadsEveryListboxCell", "BM_CopyEveryTextFromVector", 5.0);

}  // namespace listbox_cells_bench
