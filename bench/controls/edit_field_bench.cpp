// Edit fields typed into (scripts/bench.sh gives the run an X server):
// - 10,000 characters typed into an unmasked single-line field: each key
//   through the pane to the router (KeyDown event look-up, the filter's
//   answer), then inserted by the entry, whose change reaches the router's
//   TextChange, against the same 10,000 insertions into a bare GtkEntry;
// - one key into a masked field of 100 and of 1,000 characters (the key, then
//   Backspace): the filter re-matches the whole text, so the cost per key
//   grows with the text, linearly.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <string>

#include "controls/fields/EditFieldObject.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "windows/edit/EditControlGTK.h"
#include "windows/x11/pane_fixture.h"

namespace {

constexpr int kTyped = 10000;
constexpr int kBackspace = 8;

using vqbench::HaveDisplay;

// A window with one EditField whose pane is made from its class, as a window
// opening makes it; released with the fixture.
struct FieldFixture {
  explicit FieldFixture(const char* mask) {
    window = new panes::TestWindow(400, 100);
    field = ObjectDefinition::NewInstance(GetEditFieldDefinition());
    ControlObject* c = AsControl(field);
    c->visible = c->enabled = 1;
    VQ::SetRect(&c->bounds, 10, 10, 390, 36);
    c->nativeWindow = static_cast<SubPane*>(window);
    if (mask) EditMaskSetter(field, 0, string(mask).Storage());
    EditCreatePane(field);
    pane = dynamic_cast<EditControlGTK*>(c->pane);
  }
  ~FieldFixture() {
    RuntimeUnlockObject(field);
    window->Dispose();
    vqbench::Pump();
  }
  panes::TestWindow* window;
  RuntimeObject* field;
  EditControlGTK* pane;
};

void InsertAtCaret(GtkEditable* editable, const char* text) {
  gint position = gtk_editable_get_position(editable);
  gtk_editable_insert_text(editable, text, 1, &position);
  gtk_editable_set_position(editable, position);
}

void BM_FieldTypingUnmasked(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  FieldFixture fixture(nullptr);
  GtkEditable* entry = GTK_EDITABLE(fixture.pane->GetWidget());
  for (auto _ : state) {
    fixture.pane->SetText(string());
    for (int i = 0; i < kTyped; ++i) {
      const char key[2] = {char('a' + i % 26), 0};
      // An unmasked field leaves the key to the entry, as GTK's own handler does.
      if (!fixture.pane->KeyDown(key[0], 0, 0)) InsertAtCaret(entry, key);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTyped);
}
BENCHMARK(BM_FieldTypingUnmasked)->Unit(benchmark::kMillisecond);

void BM_BareEntryTyping(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  GtkWidget* entry = gtk_entry_new();
  g_object_ref_sink(entry);
  for (auto _ : state) {
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    for (int i = 0; i < kTyped; ++i) {
      const char key[2] = {char('a' + i % 26), 0};
      InsertAtCaret(GTK_EDITABLE(entry), key);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTyped);
  g_object_unref(entry);
}
BENCHMARK(BM_BareEntryTyping)->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO("BM_FieldTypingUnmasked", "BM_BareEntryTyping", 1.5);

// One key and its Backspace at the end of a masked text of state.range(0) characters.
void BM_MaskedKeyAtLength(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  const int length = int(state.range(0));
  const std::string mask(size_t(length + 10), 'C');
  FieldFixture fixture(mask.c_str());
  const std::string text(size_t(length), 'x');
  fixture.pane->SetText(string(text.data(), uint32_t(text.size()), kEncodingUTF8));
  fixture.pane->SetSelStart(length);
  for (auto _ : state) {
    fixture.pane->KeyDown('y', 0, 0);
    fixture.pane->KeyDown(kBackspace, 0, 0);
  }
  if (fixture.pane->TextLength() != length) state.SkipWithError("the masked text changed length");
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_MaskedKeyAtLength)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
