// The GTK edit pane under a user's input (xdotool in a real desktop), with a
// recording delegate: typing, non-ASCII included; the filter's view of
// Backspace and Delete; Tab and Return over the field's settings; mouse
// selection, a consumed click, the focus; the clipboard between two panes
// and another X client; shortcut keys, which GTK handles; and word
// deletions, which the filter is asked about first.
#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <string>

// Only the shell-command runner of the peer header is used here; the peer
// program itself is built for the drag-and-drop and clipboard binary.
#ifndef VQ_GTK_PEER
#define VQ_GTK_PEER "/bin/false"
#endif
#include "support/GtkPeer.h"
#include "windows/x11/edit/edit_recording.h"
#include "windows/x11/input/input_fixture.h"
#include "support/SpareKeys.h"

namespace input {
namespace {

using edit_recording::PaneStyle;
using edit_recording::RecordingDelegate;
using edit_recording::Text;
using edit_recording::Utf8;

class EditInputTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    mWindow = new LogWindow(nullptr, "edit", 100, 100, 420, 260);
  }
  EditControlGTK* NewPane(bool multiline, int left, int top, int right, int bottom) {
    return new EditControlGTK(&mDelegate, mWindow, 0, VQ::Point{top, left}, VQ::Point{bottom, right}, true,
                              PaneStyle(), multiline, multiline, true, false);
  }
  // Gives the pane the focus, then clears the log.
  void Focus(EditControlGTK* pane) {
    RequestPaneFocus(pane);
    ASSERT_TRUE(TurnUntil([&] { return GetFocusPane() == pane && GTK_WIDGET_HAS_FOCUS(pane->InputWidget()); }));
    Turns(5);
    mDelegate.log.clear();
  }
  size_t Count(const std::string& entry) const { return size_t(std::count(mDelegate.log.begin(), mDelegate.log.end(), entry)); }
  bool Logged(const std::string& prefix) const {
    return std::any_of(mDelegate.log.begin(), mDelegate.log.end(),
                       [&](const std::string& e) { return e.compare(0, prefix.size(), prefix) == 0; });
  }

  RecordingDelegate mDelegate;
  LogWindow* mWindow = nullptr;
};

TEST_F(EditInputTest, TypedTextReachesTheFilterAndCountsInCharacters) {
  ASSERT_TRUE(sparekeys::MapForGdk({GDK_eacute}, [](auto condition) { return TurnUntil(condition); }));
  EditControlGTK* single = NewPane(false, 10, 10, 210, 35);
  EditControlGTK* multi = NewPane(true, 10, 50, 210, 150);
  ASSERT_TRUE(ShowAndFocus(mWindow));
  for (EditControlGTK* pane : {single, multi}) {
    SCOPED_TRACE(pane->IsMultiline() ? "multi-line" : "single-line");
    Focus(pane);
    const uint32_t stamp = pane->TextStamp();
    Xdo(mWindow, "type --delay 30 ab");
    Xdo(mWindow, "key --delay 30 eacute");
    ASSERT_TRUE(TurnUntil([&] { return pane->TextLength() == 3; })) << Utf8(pane->GetText(kEncodingUTF8));
    Turns(5);
    EXPECT_EQ(Utf8(pane->GetText(kEncodingUTF8)), "ab\xC3\xA9");
    EXPECT_EQ(Utf8(pane->GetText(kEncodingMacRoman)), "ab\x8E");
    EXPECT_EQ(Count("filter 2 0 2 [\xC3\xA9]"), 1u) << "a character from 128 up is offered to the filter too";
    EXPECT_EQ(Count("TextChanged"), 3u);
    EXPECT_NE(pane->TextStamp(), stamp);
  }
}

TEST_F(EditInputTest, BackspaceAndDeleteDescribeTheCharactersTheyRemove) {
  EditControlGTK* pane = NewPane(false, 10, 10, 210, 35);
  pane->SetText(Text("0123456789"));
  mDelegate.filterAnswer = true;  // the filter takes every edit, so the text stays
  ASSERT_TRUE(ShowAndFocus(mWindow));
  Focus(pane);
  struct Case {
    int32_t start, end;
    const char* key;
    const char* asked;
  };
  const Case cases[] = {
      {5, 5, "BackSpace", "filter 4 1 4 []"},
      {5, 5, "Delete", "filter 5 1 5 []"},
      {2, 5, "BackSpace", "filter 2 3 2 []"},
      {2, 5, "Delete", "filter 2 3 2 []"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.start) + ".." + std::to_string(c.end));
    pane->SetSelection(c.start, c.end);
    mDelegate.log.clear();
    Xdo(mWindow, std::string("key ") + c.key);
    ASSERT_TRUE(TurnUntil([&] { return Logged("filter"); }));
    EXPECT_EQ(Count(c.asked), 1u);
    EXPECT_EQ(Utf8(pane->GetText(kEncodingUTF8)), "0123456789");
  }
}

// Tab (with AcceptTabs) and Return (several lines) are the pane's own
// inserts, but the filter is asked first, and a read-only or full field takes none.
TEST_F(EditInputTest, TabAndReturnAskTheFilterAndRespectTheField) {
  struct Case {
    const char* what;
    bool multiline, acceptTabs, readOnly, filterAnswer;
    int32_t limit;
    const char* key;
    const char* asked;  // "" when the filter is not asked
    const char* text;
  };
  const Case cases[] = {
      {"tab into a single line", false, true, false, false, 0, "Tab", "filter 2 0 2 [\t]", "ab\t"},
      {"tab refused by the filter", false, true, false, true, 0, "Tab", "filter 2 0 2 [\t]", "ab"},
      {"tab without AcceptTabs", false, false, false, false, 0, "Tab", "", "ab"},
      {"tab into a read-only field", false, true, true, false, 0, "Tab", "", "ab"},
      {"tab into a full field", false, true, false, false, 2, "Tab", "", "ab"},
      {"return in a single line", false, true, false, false, 0, "Return", "", "ab"},
      {"return into several lines", true, false, false, false, 0, "Return", "filter 2 0 2 [\n]", "ab\n"},
      {"return refused by the filter", true, false, false, true, 0, "Return", "filter 2 0 2 [\n]", "ab"},
      {"return into a read-only field", true, false, true, false, 0, "Return", "", "ab"},
      {"tab into several lines", true, true, false, false, 0, "Tab", "filter 2 0 2 [\t]", "ab\t"},
  };
  ASSERT_TRUE(ShowAndFocus(mWindow));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditControlGTK* pane = NewPane(c.multiline, 10, 10, 210, c.multiline ? 110 : 35);
    EditControlGTK* next = NewPane(false, 10, 150, 210, 175);  // where a Tab not taken goes
    pane->SetText(Text("ab"));
    pane->SetAcceptTabs(c.acceptTabs);
    pane->SetReadOnly(c.readOnly);
    pane->SetLimitText(c.limit);
    mDelegate.filterAnswer = c.filterAnswer;
    Focus(pane);
    pane->SetSelStart(2);  // an entry selects its text when it takes the focus
    Xdo(mWindow, std::string("key ") + c.key);
    Turns(15);
    EXPECT_EQ(Utf8(pane->GetText(kEncodingUTF8)), c.text);
    if (*c.asked) EXPECT_EQ(Count(c.asked), 1u);
    else EXPECT_FALSE(Logged("filter"));
    pane->Close();
    next->Close();
    Turns(3);
  }
}

TEST_F(EditInputTest, MouseSelectionIsReportedOnceOnRelease) {
  EditControlGTK* pane = NewPane(false, 10, 10, 300, 35);
  pane->SetText(Text("select some of this text"));
  ASSERT_TRUE(ShowAndFocus(mWindow));
  Focus(pane);
  // Pressing inside the selection an entry makes on focus would drag the text instead.
  pane->SetSelStart(0);
  Xdo(mWindow, "key shift");
  ASSERT_TRUE(TurnUntil([&] { return Logged("SelectionChanged 0 0"); }));
  mDelegate.log.clear();
  Xdo(mWindow, "mousemove --sync @20,22 mousedown 1");
  Turns(5);
  Xdo(mWindow, "mousemove --sync @80,22");
  Xdo(mWindow, "mousemove --sync @150,22");
  Turns(5);
  EXPECT_FALSE(Logged("SelectionChanged")) << "nothing while the button is down";
  Xdo(mWindow, "mouseup 1");
  ASSERT_TRUE(TurnUntil([&] { return Logged("SelectionChanged"); }))
      << ::testing::PrintToString(mDelegate.log) << " " << pane->GetSelStart() << "+" << pane->GetSelLength();
  Turns(5);
  EXPECT_GT(pane->GetSelLength(), 3);
  EXPECT_EQ(Count("SelectionChanged " + std::to_string(pane->GetSelStart()) + " " +
                  std::to_string(pane->GetSelLength())),
            1u);
  // The enabling pass, which asks the clipboard, waits for a menu or a shortcut.
  EXPECT_EQ(Count("EnableMenuItems"), 0u);
  // A selection the program sets is reported at the next key release.
  mDelegate.log.clear();
  pane->SetSelection(0, 2);
  Turns(3);
  EXPECT_FALSE(Logged("SelectionChanged"));
  Xdo(mWindow, "key shift");
  ASSERT_TRUE(TurnUntil([&] { return Logged("SelectionChanged 0 2"); }));
}

TEST_F(EditInputTest, AConsumedClickGetsMouseUpAndLeavesTheCaret) {
  EditControlGTK* pane = NewPane(false, 10, 10, 300, 35);
  pane->SetText(Text("some text to click in"));
  ASSERT_TRUE(ShowAndFocus(mWindow));
  Focus(pane);
  pane->SetSelStart(2);
  mDelegate.mouseAnswer = true;
  Xdo(mWindow, "mousemove --sync @150,20 click 1");
  ASSERT_TRUE(TurnUntil([&] { return Logged("MouseUp"); }));
  Turns(5);
  EXPECT_EQ(Count("MouseDown 140,10"), 1u);
  EXPECT_EQ(Count("MouseUp 140,10"), 1u);
  EXPECT_EQ(pane->GetSelStart(), 2) << "the caret stays";
  EXPECT_EQ(GetMouseTrackingPane(), nullptr);
}

TEST_F(EditInputTest, GainingTheFocusReportsNoSelectionChange) {
  EditControlGTK* first = NewPane(false, 10, 10, 210, 35);
  EditControlGTK* second = NewPane(false, 10, 50, 210, 75);
  first->SetText(Text("first"));
  second->SetText(Text("second"));
  ASSERT_TRUE(ShowAndFocus(mWindow));
  Focus(first);
  second->SetSelection(1, 4);  // moved while another pane has the focus
  mDelegate.log.clear();
  Xdo(mWindow, "key Tab");
  ASSERT_TRUE(TurnUntil([&] { return GetFocusPane() == second; }));
  Turns(10);
  // The Tab reached the first pane, which may report its own selection; from
  // the focus change on, nothing is reported.
  auto gained = std::find(mDelegate.log.begin(), mDelegate.log.end(), "GotFocus");
  ASSERT_NE(gained, mDelegate.log.end());
  EXPECT_NE(std::find(mDelegate.log.begin(), gained, "LostFocus"), gained);
  EXPECT_TRUE(std::none_of(gained, mDelegate.log.end(),
                           [](const std::string& e) { return e.compare(0, 16, "SelectionChanged") == 0; }))
      << ::testing::PrintToString(mDelegate.log);
}

TEST_F(EditInputTest, ClipboardBetweenPanesAndAnotherClient) {
  EditControlGTK* source = NewPane(true, 10, 10, 210, 100);
  EditControlGTK* target = NewPane(false, 10, 120, 210, 145);
  source->SetText(Text("copy caf\xC3\xA9 here"));
  ASSERT_TRUE(ShowAndFocus(mWindow));
  auto turn = [] { Turns(1); };
  auto runTurning = [&](const std::string& command) {
    std::string output;
    RunWhileTurning(command, turn, &output);
    return output;
  };
  source->SetSelection(5, 9);
  source->Cut();
  EXPECT_EQ(Utf8(source->GetText(kEncodingUTF8)), "copy  here");
  EXPECT_EQ(runTurning("xclip -o -selection clipboard"), "caf\xC3\xA9") << "another client reads the cut text";
  target->Paste();
  ASSERT_TRUE(TurnUntil([&] { return target->TextLength() == 4; }));
  EXPECT_EQ(Utf8(target->GetText(kEncodingUTF8)), "caf\xC3\xA9");
  target->SetSelection(0, 2);
  target->Copy();
  EXPECT_EQ(runTurning("xclip -o -selection clipboard"), "ca");
  runTurning("printf 'from xclip \\342\\202\\254' | xclip -i -selection clipboard");
  source->SetSelection(0, 0);
  source->Paste();
  ASSERT_TRUE(TurnUntil([&] { return source->TextLength() == 22; })) << Utf8(source->GetText(kEncodingUTF8));
  EXPECT_EQ(Utf8(source->GetText(kEncodingUTF8)), "from xclip \xE2\x82\xAC" "copy  here");
}

// Keys held with Control or Alt are GTK's shortcuts, never text for the
// filter: with a filter that takes every key (as a field's mask does), Ctrl+A
// then Ctrl+C copies the whole text. What Ctrl+V pastes is text, though: the
// filter is offered it as typed text is, and the pane puts it in only when the
// filter leaves it to the pane.
TEST_F(EditInputTest, ShortcutKeysActAndNeverReachTheFilter) {
  EditControlGTK* source = NewPane(false, 10, 10, 210, 35);
  EditControlGTK* target = NewPane(false, 10, 50, 210, 75);
  source->SetText(Text("AB\xC3\x89"));
  mDelegate.filterAnswer = true;
  ASSERT_TRUE(ShowAndFocus(mWindow));
  auto turn = [] { Turns(1); };
  auto runTurning = [&](const std::string& command) {
    std::string output;
    RunWhileTurning(command, turn, &output);
    return output;
  };
  Focus(source);
  Xdo(mWindow, "key --delay 30 ctrl+a ctrl+c alt+b");
  ASSERT_TRUE(TurnUntil([&] { return source->GetSelLength() == 3; }));
  Turns(5);
  EXPECT_EQ(runTurning("xclip -o -selection clipboard"), "AB\xC3\x89");
  EXPECT_FALSE(Logged("filter")) << ::testing::PrintToString(mDelegate.log);
  EXPECT_EQ(Utf8(source->GetText(kEncodingUTF8)), "AB\xC3\x89");

  Focus(target);
  Xdo(mWindow, "key --delay 30 ctrl+v");
  ASSERT_TRUE(TurnUntil([&] { return Logged("filter 0 0 0 [AB\xC3\x89]"); })) << ::testing::PrintToString(mDelegate.log);
  Turns(5);
  EXPECT_EQ(target->TextLength(), 0) << "the filter took the paste";
  mDelegate.filterAnswer = false;
  Xdo(mWindow, "key --delay 30 ctrl+v");
  ASSERT_TRUE(TurnUntil([&] { return target->TextLength() == 3; })) << Utf8(target->GetText(kEncodingUTF8));
  EXPECT_EQ(Utf8(target->GetText(kEncodingUTF8)), "AB\xC3\x89");
}

// Control with Delete or Backspace deletes a word: the filter is asked about
// the characters the widget then removes when the filter leaves the key to it
// (the selection of an entry; from the cursor in a text view), and a filter
// that takes the key keeps the text. A dead key before the deletion still
// composes with the letter after it.
TEST_F(EditInputTest, WordDeletionsAskTheFilterAboutTheCharactersTheWidgetRemoves) {
  struct Case {
    bool multiline;
    const char* text;
    int32_t start, end;
    const char* key;
    const char* asked;
    const char* left;  // the text when the widget deletes
  };
  const Case cases[] = {
      {false, "(555) 123-4567", 0, 0, "ctrl+Delete", "filter 0 4 0 []", ") 123-4567"},
      {false, "(555) 123-4567", 14, 14, "ctrl+BackSpace", "filter 10 4 10 []", "(555) 123-"},
      {false, "(555) 123-4567", 6, 6, "ctrl+Delete", "filter 6 3 6 []", "(555) -4567"},
      {false, "(555) 123-4567", 5, 5, "ctrl+BackSpace", "filter 1 4 1 []", "( 123-4567"},
      {false, "(555) 123-4567", 6, 6, "ctrl+BackSpace", "filter 1 5 1 []", "(123-4567"},
      {false, "(555) 123-4567", 1, 4, "ctrl+Delete", "filter 1 3 1 []", "() 123-4567"},
      {true, "one two\nthree", 4, 4, "ctrl+Delete", "filter 4 3 4 []", "one \nthree"},
      {true, "one two\nthree", 13, 13, "ctrl+BackSpace", "filter 8 5 8 []", "one two\n"},
      {true, "one two\nthree", 4, 5, "ctrl+Delete", "filter 4 3 4 []", "one \nthree"},
  };
  ASSERT_TRUE(ShowAndFocus(mWindow));
  for (const Case& c : cases) {
    for (bool filterTakes : {true, false}) {
      SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.start) + ".." + std::to_string(c.end) + " of " +
                   c.text + (filterTakes ? ", taken by the filter" : ", left to the widget"));
      EditControlGTK* pane = NewPane(c.multiline, 10, 10, 300, c.multiline ? 110 : 35);
      pane->SetText(Text(c.text));
      mDelegate.filterAnswer = filterTakes;
      Focus(pane);
      pane->SetSelection(c.start, c.end);
      Turns(3);
      mDelegate.log.clear();
      Xdo(mWindow, std::string("key ") + c.key);
      ASSERT_TRUE(TurnUntil([&] { return Logged("filter"); })) << ::testing::PrintToString(mDelegate.log);
      Turns(5);
      EXPECT_EQ(Count(c.asked), 1u) << ::testing::PrintToString(mDelegate.log);
      EXPECT_EQ(Utf8(pane->GetText(kEncodingUTF8)), filterTakes ? c.text : c.left);
      pane->Close();
      Turns(3);
    }
  }

  ASSERT_TRUE(sparekeys::MapForGdk({GDK_dead_acute}, [](auto condition) { return TurnUntil(condition); }));
  for (bool filterTakes : {true, false}) {
    SCOPED_TRACE(filterTakes ? "taken by the filter" : "left to the widget");
    EditControlGTK* pane = NewPane(false, 10, 10, 300, 35);
    pane->SetText(Text("ab cd"));
    mDelegate.filterAnswer = filterTakes;
    Focus(pane);
    pane->SetSelStart(5);
    Turns(3);
    mDelegate.log.clear();
    Xdo(mWindow, "key --delay 30 dead_acute ctrl+BackSpace e");
    const std::string letter = filterTakes ? "filter 5 0 5 [\xC3\xA9]" : "filter 3 0 3 [\xC3\xA9]";
    ASSERT_TRUE(TurnUntil([&] { return Count(letter) == 1; })) << ::testing::PrintToString(mDelegate.log);
    Turns(5);
    EXPECT_EQ(Count("filter 3 2 3 []"), 1u) << ::testing::PrintToString(mDelegate.log);
    if (!filterTakes) EXPECT_EQ(Utf8(pane->GetText(kEncodingUTF8)), "ab \xC3\xA9");
    pane->Close();
    Turns(3);
  }
}

}  // namespace
}  // namespace input
