// Keys under real keyboard input: xdotool types into a native window whose
// panes sit over an entry, a text view and a plain focusable widget, with
// default and cancel buttons; each scenario's log of pane, delegate, window
// and menu-shortcut calls is compared with the expected one.
#include <gdk/gdkkeysyms.h>

#include "input_fixture.h"
#include "runtime/app/RuntimeGlobals.h"
#include "windows/keys/DeadKeys.h"
#include "windows/window/WindowEventSeams.h"
#include "support/SpareKeys.h"

namespace input {
namespace {

Log* gShortcutLog = nullptr;

// Printable ASCII as it is, other text as its bytes in hexadecimal.
std::string Describe(const string& s) {
  for (int32_t i = 0; i < s.Length(); ++i)
    if (s.CString()[i] < 0x20 || s.CString()[i] > 0x7E) return Hex(s);
  return s.CString();
}

void LogBell() { gShortcutLog->push_back("bell"); }

bool LogShortcut(const string& name, int16_t, Window*, bool* ran) {
  gShortcutLog->push_back("shortcut " + Describe(name));
  *ran = false;
  return false;
}

struct KeyCase {
  const char* name;
  const char* focus;    // the pane that has the focus
  const char* options;  // "tabs": the entry accepts tabs; "ok1 off": the first default button is disabled
  const char* keys;     // xdotool commands
  Log expected;
  const char* text;     // the text view's or the entry's text afterwards (nil: not checked)
};

const KeyCase kKeyCases[] = {
    {"Tab wraps forward over the pane list", "text", "", "key Tab",
     {"shortcut 09", "text delegate KeyDown 09", "window KeyDown 09", "entry TabFocus", "text LostFocus",
      "entry GotFocus"},
     ""},
    {"Shift Tab wraps backward over the pane list", "entry", "", "key shift+Tab",
     {"shortcut 09", "entry delegate KeyDown 09", "window KeyDown 09", "text TabFocus", "entry LostFocus",
      "text GotFocus"},
     ""},
    {"Tab in an entry that accepts tabs goes to GTK", "entry", "tabs", "key Tab",
     {"shortcut 09", "entry delegate KeyDown 09", "entry LostFocus", "plain GotFocus"}, nullptr},
    {"Return in a single-line entry presses the default button", "entry", "", "key Return",
     {"shortcut Enter", "entry delegate KeyDown 0D", "window KeyDown 0D", "ok1 Press"}, ""},
    {"Return in a multi-line text view goes to GTK", "text", "", "key Return",
     {"shortcut Enter", "text delegate KeyDown 0D", "text text changed"}, "\n"},
    {"keypad Enter presses the default button", "text", "", "key KP_Enter",
     {"shortcut Enter", "text delegate KeyDown 03", "window KeyDown 03", "ok1 Press"}, ""},
    {"Escape presses the cancel button", "entry", "", "key Escape",
     {"shortcut 1B", "entry delegate KeyDown 1B", "window KeyDown 1B", "cancel Press"}, ""},
    {"a disabled default button is skipped for a later enabled one", "entry", "ok1 off", "key Return",
     {"shortcut Enter", "entry delegate KeyDown 0D", "window KeyDown 0D", "ok2 Press"}, ""},
    {"a letter goes into the entry after its delegate", "entry", "", "key a",
     {"shortcut a", "entry delegate KeyDown 61", "entry text changed"}, "a"},
    {"Shift, Num Lock and Scroll Lock alone give no key", "plain", "", "key shift Num_Lock Scroll_Lock", {},
     nullptr},
    {"F12 is offered to the menu shortcuts as F12", "plain", "", "key F12",
     {"shortcut F12", "plain delegate KeyDown C9", "window KeyDown C9"}, nullptr},
    {"Shift F10 asks for the contextual menu at the focus pane", "plain", "", "key shift+F10",
     {"window contextual 120 40", "shortcut F10", "plain delegate KeyDown C7", "window KeyDown C7"}, nullptr},
    {"a typed e acute reaches the delegate and the window as UTF-8", "plain", "", "type \xC3\xA9",
     {"shortcut C3 A9", "plain delegate KeyDown C3 A9", "window KeyDown C3 A9"}, nullptr},
    {"dead acute then e compose e acute", "plain", "", "key dead_acute e",
     {"shortcut C3 A9", "plain delegate KeyDown C3 A9", "window KeyDown C3 A9"}, nullptr},
    // The key that composes nothing with a dead key rings the bell and is
    // used up: neither the panes nor the native text widgets get it.
    {"a key that composes nothing with a dead key reaches no entry", "entry", "", "key dead_acute q a",
     {"bell", "shortcut a", "entry delegate KeyDown 61", "entry text changed"}, "a"},
    {"a key that composes nothing with a dead key reaches no text view", "text", "", "key dead_acute q a",
     {"bell", "shortcut a", "text delegate KeyDown 61", "text text changed"}, "a"},
    {"a Backspace that composes nothing with a dead key deletes nothing", "entry", "", "key a dead_acute BackSpace",
     {"shortcut a", "entry delegate KeyDown 61", "entry text changed", "bell"}, "a"},
    {"a Tab that composes nothing with a dead key moves no focus", "entry", "", "key dead_acute Tab", {"bell"}, ""},
    // Letters of other scripts are themselves, not the Latin-1 letter of their key value's low byte.
    {"a Cyrillic letter reaches the delegate and the entry as itself", "entry", "", "key Cyrillic_pe",
     {"shortcut D0 BF", "entry delegate KeyDown D0 BF", "entry text changed"}, "\xD0\xBF"},
    {"Greek and Hebrew letters reach the delegate and the window as themselves", "plain", "",
     "key Greek_alpha hebrew_aleph",
     {"shortcut CE B1", "plain delegate KeyDown CE B1", "window KeyDown CE B1", "shortcut D7 90",
      "plain delegate KeyDown D7 90", "window KeyDown D7 90"},
     nullptr},
    {"Shift pressed between a dead key and a letter composes", "plain", "", "key dead_acute shift+e",
     {"shortcut C3 89", "plain delegate KeyDown C3 89", "window KeyDown C3 89"}, nullptr},
    {"a key handler closing its own control answers handled", "plain", "closes", "key a",
     {"shortcut a", "plain delegate KeyDown 61", "plain LostFocus", "plain deleted"}, nullptr},
};

class KeyTest : public InputTest, public testing::WithParamInterface<KeyCase> {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    gShortcutLog = &mLog;
    WindowEventSeams seams = {};
    seams.findMenuShortcut = LogShortcut;
    SetWindowEventSeams(seams);
    mBell = SetComposeBell(LogBell);
  }
  void TearDown() override {
    SetComposeBell(mBell);
    SetWindowEventSeams(WindowEventSeams{});
    InputTest::TearDown();
  }
  ComposeBell mBell = nullptr;
  // Outlive the panes, which tell them of their closing at the end.
  LogDelegate mEntryDelegate{&mLog, "entry"}, mPlainDelegate{&mLog, "plain"}, mTextDelegate{&mLog, "text"};
};

TEST_P(KeyTest, LogsTheKeyRoad) {
  const KeyCase& c = GetParam();
  const std::string options = c.options;
  LogWindow* w = new LogWindow(&mLog, "keys", 100, 100, 400, 250);
  LogPane* entry = new LogPane(&mLog, "entry", w, 10, 10, 110, 35, Widget::kEntry);
  LogPane* plain = new LogPane(&mLog, "plain", w, 120, 40, 200, 70, Widget::kFocusable);
  LogPane* text = new LogPane(&mLog, "text", w, 10, 130, 150, 190, Widget::kTextView);
  LogPane* ok1 = new LogPane(&mLog, "ok1", w, 160, 200, 230, 230);
  LogPane* ok2 = new LogPane(&mLog, "ok2", w, 240, 200, 310, 230);
  LogPane* cancel = new LogPane(&mLog, "cancel", w, 320, 200, 390, 230);
  ok1->isDefault = ok2->isDefault = true;
  cancel->isCancel = true;
  if (options == "ok1 off") ok1->SetEnabled(false, false);
  entry->SetAcceptTabs(options == "tabs");
  entry->SetDelegate(&mEntryDelegate);
  plain->SetDelegate(&mPlainDelegate);
  text->SetDelegate(&mTextDelegate);
  if (options == "closes") mPlainDelegate.onKey = [plain] { plain->Close(); };
  // The keyboard map gains e acute, dead acute and letters of other scripts,
  // and GDK takes the new map in.
  ASSERT_TRUE(sparekeys::MapForGdk({GDK_eacute, GDK_dead_acute, GDK_Cyrillic_pe, GDK_Greek_alpha, GDK_hebrew_aleph},
                                   [](auto condition) { return TurnUntil(condition); }));
  ASSERT_TRUE(ShowAndFocus(w));
  LogPane* focus = std::string(c.focus) == "entry" ? entry : std::string(c.focus) == "text" ? text : plain;
  RequestPaneFocus(focus);
  ASSERT_TRUE(TurnUntil([&] { return GetFocusPane() == focus; }));
  Turns(5);
  mLog.clear();
  Xdo(w, std::string(c.keys));
  TurnUntil([&] { return mLog.size() >= c.expected.size(); });
  Turns(10);
  EXPECT_EQ(c.expected, mLog);
  if (c.text) EXPECT_EQ(std::string(c.text), focus->Text());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, KeyTest, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST_F(InputTest, AltAloneSetsOptionAndGivesNoKey) {
  Log& log = mLog;
  LogWindow* w = new LogWindow(&log, "alt", 100, 100, 200, 100);
  ASSERT_TRUE(ShowAndFocus(w));
  gRuntimeGlobals.modifiers = 0;
  Xdo(w, "keydown alt");
  EXPECT_TRUE(TurnUntil([] { return (gRuntimeGlobals.modifiers & 0x800) != 0; }));
  Xdo(w, "keyup alt");
  Turns(5);
  EXPECT_EQ(Log{}, log);
}

}  // namespace
}  // namespace input
