// 10 MB of text put on the clipboard and read back within the process through
// the Clipboard class, against bare gtk_clipboard_set_text and
// gtk_clipboard_wait_for_text: the class adds the conversion to UTF-8 and the
// copy into a string, at most 1.2 times the bare calls. scripts/bench.sh gives
// the run an X server.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <string>

#include "runtime/objects/ObjectDefinition.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "windows/Clipboards.h"
#include "windows/clipboard/ClipboardClass.h"

namespace {

constexpr size_t kTextBytes = 10 * 1024 * 1024;

using vqbench::HaveDisplay;

const std::string& Text() {
  static std::string text = [] {
    std::string t(kTextBytes, 'x');
    for (size_t i = 0; i < t.size(); i += 61) t[i] = '\n';
    return t;
  }();
  return text;
}

void BM_ClipboardClassText(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  string text(Text().data(), uint32_t(Text().size()), kEncodingUTF8);
  for (auto _ : state) {
    RuntimeObject* clipboard = ObjectDefinition::NewInstance(GetClipboardDefinition());
    clipboardSetText(clipboard, text.Storage());
    stringStorage* back = clipboardTextGetter(clipboard, 0);
    if (stringStorage::Length(back) != int32_t(kTextBytes)) state.SkipWithError("text lost");
    stringStorage::RemoveReference(back);
    RuntimeUnlockObject(clipboard);
  }
}
BENCHMARK(BM_ClipboardClassText)->Unit(benchmark::kMillisecond)->Repetitions(vqbench::kNoisyRuns);

void BM_BareGtkClipboardText(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  GtkClipboard* clipboard = GetClipboard();
  for (auto _ : state) {
    gtk_clipboard_clear(clipboard);
    gtk_clipboard_set_text(clipboard, Text().data(), gint(Text().size()));
    gchar* back = gtk_clipboard_wait_for_text(clipboard);
    if (!back) state.SkipWithError("text lost");
    g_free(back);
  }
}
BENCHMARK(BM_BareGtkClipboardText)->Unit(benchmark::kMillisecond)->Repetitions(vqbench::kNoisyRuns);

VQ_BENCH_RATIO("BM_ClipboardClassText/repeats:5", "BM_BareGtkClipboardText/repeats:5", 1.2);

}  // namespace
