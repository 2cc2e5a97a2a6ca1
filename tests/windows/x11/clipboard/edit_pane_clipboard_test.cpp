// The edit pane's clipboard against the project's other GTK client, in both
// pane widgets: text cut and copied in the pane reads back in the peer
// (non-ASCII included), and what the peer owns pastes at the caret.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <string>

#include "support/GtkPeer.h"
#include "windows/x11/edit/edit_recording.h"
#include "windows/x11/pane_fixture.h"

namespace edit_pane_clipboard_test {

using edit_recording::PaneStyle;
using edit_recording::RecordingDelegate;
using edit_recording::Text;
using edit_recording::Utf8;

void TurnLoop() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// Turns the loop until the condition holds (10 s at most).
template <typename Condition>
bool TurnLoopUntil(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    TurnLoop();
    g_usleep(2000);
  }
  return true;
}

// What the peer reads from the clipboard; "(none)" when it finds no text.
std::string PeerReads() {
  GtkPeer reader({"clip-get-text"});
  if (!reader.Start()) return "(not started)";
  return reader.WaitExit(TurnLoop) == 0 ? reader.Output() : "(none)";
}

class EditPaneClipboard : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    mWindow = new panes::TestWindow(400, 300);
  }
  void TearDown() override {
    mWindow->Dispose();
    panes::Pump();
  }
  RecordingDelegate mDelegate;
  panes::TestWindow* mWindow = nullptr;
};

TEST_F(EditPaneClipboard, TextGoesToAndComesFromTheOtherClient) {
  struct Kind {
    const char* name;
    EditControlGTK* pane;
  };
  auto newPane = [&](bool multiline, int top, int bottom) {
    return new EditControlGTK(&mDelegate, mWindow, 0, VQ::Point{top, 10}, VQ::Point{bottom, 210}, true, PaneStyle(),
                              multiline, multiline, true, false);
  };
  const Kind kinds[] = {{"multi-line", newPane(true, 10, 110)}, {"single-line", newPane(false, 150, 175)}};
  mWindow->ShowAndWait();
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    EditControlGTK* pane = kind.pane;
    pane->SetText(Text("copy caf\xC3\xA9 here"));
    pane->SetSelection(5, 9);
    pane->Cut();
    EXPECT_EQ(Utf8(pane->GetText(kEncodingUTF8)), "copy  here");
    EXPECT_EQ(PeerReads(), "caf\xC3\xA9") << "the peer reads the cut text";

    pane->SetSelection(0, 4);
    pane->Copy();
    EXPECT_EQ(Utf8(pane->GetText(kEncodingUTF8)), "copy  here") << "copying leaves the text";
    EXPECT_EQ(PeerReads(), "copy");

    GtkPeer owner({"clip-set-text", "peer \xE2\x82\xAC "});
    ASSERT_TRUE(owner.Start());
    ASSERT_TRUE(owner.WaitReady(TurnLoop));
    pane->SetSelection(5, 5);
    pane->Paste();
    EXPECT_TRUE(TurnLoopUntil([&] { return pane->TextLength() == 17; })) << Utf8(pane->GetText(kEncodingUTF8));
    EXPECT_EQ(Utf8(pane->GetText(kEncodingUTF8)), "copy peer \xE2\x82\xAC  here");
    EXPECT_EQ(pane->GetSelStart(), 12) << "the caret after the pasted text";
  }
}

}  // namespace edit_pane_clipboard_test
