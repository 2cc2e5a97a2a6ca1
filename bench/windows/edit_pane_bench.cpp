// The styled edit pane (scripts/bench.sh gives the run an X server):
// - the style record string and the run list of 100,000 styled characters,
//   each against one walk of the same buffer's tag toggles with GtkTextIter
//   (both come from such a walk, so they stay linear in the text);
// - appending 1 MB in 1 KB pieces to a shown multi-line pane against the same
//   insertions into the buffer of a bare GtkTextView shown alike (and, for
//   information, into a GtkTextBuffer that no view shows).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <string>

#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "windows/edit/EditControlGTK.h"
#include "windows/x11/pane_fixture.h"

namespace {

constexpr int kStyledCharacters = 100000;
constexpr int kPiece = 1024, kPieces = 1024;

using vqbench::HaveDisplay;

TextStyle PlainStyle() {
  TextStyle s;
  s.fontName = string("System");
  s.size = 12;
  return s;
}

// A window holding one styled multi-line pane of 100,000 characters whose
// styles change every seven characters.
struct StyledFixture {
  StyledFixture() {
    window = new panes::TestWindow(400, 300);
    pane = new EditControlGTK(nullptr, window, 0, VQ::Point{10, 10}, VQ::Point{200, 300}, true, PlainStyle(), true,
                              true, true, false);
    std::string text;
    // Paragraphs of 64 characters, the last one a line end.
    for (int i = 0; i < kStyledCharacters; ++i) text += i % 64 == 63 ? '\n' : char('a' + i % 26);
    pane->SetText(string(text.data(), uint32_t(text.size()), kEncodingUTF8));
    for (int i = 0; i < kStyledCharacters; i += 7) {
      switch (i / 7 % 4) {
        case 0: pane->SetStyleBold(i, 7, true); break;
        case 1: pane->SetStyleSize(i, 7, 14 + i / 7 % 3); break;
        case 2: pane->SetStyleColor(i, 7, 0xFF0000); break;
        default: break;
      }
    }
  }
  ~StyledFixture() { window->Dispose(); }
  panes::TestWindow* window;
  EditControlGTK* pane;
};

StyledFixture& Styled() {
  static StyledFixture* fixture = new StyledFixture;
  return *fixture;
}

void BM_EditTextStyleData(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  EditControlGTK* pane = Styled().pane;
  for (auto _ : state) benchmark::DoNotOptimize(pane->GetTextStyleData());
}
BENCHMARK(BM_EditTextStyleData)->Unit(benchmark::kMillisecond);

void BM_EditRunListRebuild(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  EditControlGTK* pane = Styled().pane;
  for (auto _ : state) {
    pane->SetStyleBold(0, 0, true);  // changes nothing but marks the list stale
    benchmark::DoNotOptimize(pane->GetRunCount());
  }
}
BENCHMARK(BM_EditRunListRebuild)->Unit(benchmark::kMillisecond);

// The baseline: one walk over the tag toggles, reading the tags at each.
void BM_TagToggleWalk(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  GtkTextBuffer* buffer = Styled().pane->TextBuffer();
  for (auto _ : state) {
    GtkTextIter at;
    gtk_text_buffer_get_start_iter(buffer, &at);
    int tags = 0;
    while (!gtk_text_iter_is_end(&at)) {
      GSList* list = gtk_text_iter_get_tags(&at);
      tags += int(g_slist_length(list));
      g_slist_free(list);
      gtk_text_iter_forward_to_tag_toggle(&at, nullptr);
    }
    benchmark::DoNotOptimize(tags);
  }
}
BENCHMARK(BM_TagToggleWalk)->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO("BM_EditTextStyleData", "BM_TagToggleWalk", 3.0);
VQ_BENCH_RATIO("BM_EditRunListRebuild", "BM_TagToggleWalk", 3.0);

const std::string& Piece() {
  static const std::string piece = [] {
    std::string p(kPiece, 'x');
    for (int i = 63; i < kPiece; i += 64) p[size_t(i)] = '\n';
    return p;
  }();
  return piece;
}

// The pane's text area: 290 by 190 pixels, a vertical scroll bar, lines wrapped.
constexpr int kViewWidth = 290, kViewHeight = 190;

// Appends the megabyte to the buffer, piece by piece at its end.
void AppendToBuffer(GtkTextBuffer* buffer) {
  gtk_text_buffer_set_text(buffer, "", 0);
  for (int i = 0; i < kPieces; ++i) {
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert(buffer, &end, Piece().data(), kPiece);
  }
}

// The pane, shown, appended to as a program does it: the caret to the end,
// then the piece as the selected text. The loop then turns until the view
// has drawn the new text (the scroll to the caret and the layout of what
// shows come first); the rest of the layout goes on in later turns, as in
// the baseline.
void BM_EditAppendMegabyte(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  panes::TestWindow* window = new panes::TestWindow(400, 300);
  EditControlGTK* pane = new EditControlGTK(nullptr, window, 0, VQ::Point{10, 10},
                                            VQ::Point{10 + kViewHeight, 10 + kViewWidth}, true, PlainStyle(), true,
                                            false, true, false);
  window->ShowAndWait();
  const string piece(Piece().data(), uint32_t(kPiece), kEncodingUTF8);
  for (auto _ : state) {
    pane->SetText(string());
    for (int i = 0; i < kPieces; ++i) {
      pane->SetSelStart(pane->TextLength());
      pane->SetSelText(piece);
    }
    vqbench::WaitForExpose(pane->TextView());
  }
  if (pane->TextLength() != kPiece * kPieces) state.SkipWithError("text missing");
  window->Dispose();
  vqbench::Pump();
}
BENCHMARK(BM_EditAppendMegabyte)->UseRealTime()->Unit(benchmark::kMillisecond);

// Reported: the same insertions into the buffer of a bare text view that
// shows what the pane shows (the same size, scroll bar and wrapping) in a
// window of its own, with nothing of the host's on it (no tags, no handlers);
// the loop turns the same way. With scrolled set, the view is also asked once
// to scroll to the caret before the loop turns, as the pane does.
void AppendToBareView(benchmark::State& state, bool scrolled) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kViewWidth, kViewHeight);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
  gtk_container_add(GTK_CONTAINER(scroller), view);
  gtk_container_add(GTK_CONTAINER(window), scroller);
  gtk_widget_show_all(window);
  vqbench::WaitForExpose(view);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  for (auto _ : state) {
    AppendToBuffer(buffer);
    if (scrolled) gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(view), gtk_text_buffer_get_insert(buffer));
    vqbench::WaitForExpose(view);
  }
  gtk_widget_destroy(window);
  vqbench::Pump();
}

void BM_ViewBufferAppendMegabyte(benchmark::State& state) { AppendToBareView(state, false); }
BENCHMARK(BM_ViewBufferAppendMegabyte)->UseRealTime()->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO_REPORTED("BM_EditAppendMegabyte/real_time", "BM_ViewBufferAppendMegabyte/real_time");

// The judged pair: the bare view asked once to scroll to the caret, as the
// pane must be after text is put in (without that scroll the user would not
// see the appended text; placing it makes GTK lay out the lines around the end
// of the text, which is most of what the unscrolled view above does not pay).
void BM_ViewBufferScrolledAppendMegabyte(benchmark::State& state) { AppendToBareView(state, true); }
BENCHMARK(BM_ViewBufferScrolledAppendMegabyte)->UseRealTime()->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO("BM_EditAppendMegabyte/real_time", "BM_ViewBufferScrolledAppendMegabyte/real_time", 1.2);

// For information: the same insertions into a buffer that no view shows.
void BM_BareBufferAppendMegabyte(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  GtkTextBuffer* buffer = gtk_text_buffer_new(nullptr);
  for (auto _ : state) AppendToBuffer(buffer);
  g_object_unref(buffer);
}
BENCHMARK(BM_BareBufferAppendMegabyte)->UseRealTime()->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO_REPORTED("BM_EditAppendMegabyte/real_time", "BM_BareBufferAppendMegabyte/real_time");

}  // namespace
