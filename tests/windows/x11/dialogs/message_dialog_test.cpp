// The MessageDialog class answered as a user answers it: which buttons show, in
// which order, how wide and where, which one Return and Escape press, what the
// close box answers, the icon and texts on screen, the width limit of long
// explanations, and the checks on Icon and the button indexes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/AlertCapture.h"
#include "support/RaiseCapture.h"
#include "windows/screens/Screens.h"
#include "windows/x11/dialogs/dialog_fixture.h"

namespace {

using dialogs::Shown;

// A MessageDialog object set up through its accessors, as compiled code does.
struct Dialog {
  Dialog() : object(ObjectDefinition::NewInstance(GetMessageDialogDefinition())) {}
  ~Dialog() { RuntimeUnlockObject(object); }
  void SetText(size_t field, const char* text) {
    string value(text);
    SSToStringSetter(object, int32_t(field), value.Storage());
  }
  // The button object of the index (counted; the caller releases it).
  RuntimeObject* Button(int32_t index) { return MDButtonGetter(object, index); }
  void SetFlag(int32_t index, int32_t selector, bool on) {
    RuntimeObject* b = Button(index);
    MDBBooleanSetter(b, selector, on ? 1 : 0);
    RuntimeUnlockObject(b);
  }
  void SetCaption(int32_t index, const char* caption) {
    RuntimeObject* b = Button(index);
    string value(caption);
    MDBCaptionSetter(b, 0, value.Storage());
    RuntimeUnlockObject(b);
  }
  std::string Caption(int32_t index) {
    RuntimeObject* b = Button(index);
    string value = string::Adopt(MDBCaptionGetter(b, 0));
    RuntimeUnlockObject(b);
    return value.CString();
  }
  MessageDialog* Record() { return reinterpret_cast<MessageDialog*>(object); }
  RuntimeObject* object;
};

enum { kVisible = 0, kDefault = 1, kCancel = 2 };
constexpr int32_t kAction = kMessageButtonAction, kCancelButton = kMessageButtonCancel,
                  kAlternate = kMessageButtonAlternate;

struct Case {
  const char* name;
  std::function<void(Dialog&)> setUp;
  std::function<std::string(const Shown&)> user;
  int32_t answered;                   // the index of the button object ShowModal answers
  std::vector<std::string> captions;  // left to right
  const char* defaultCaption;         // "": none
  const char* cancelCaption;          // "": none
  bool iconDrawn;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

void ShowBoth(Dialog& d) {
  d.SetFlag(kCancelButton, kVisible, true);
  d.SetFlag(kAlternate, kVisible, true);
}


const Case kCases[] = {
    {"OnlyAMessageClickedOK", [](Dialog&) {}, [](const Shown& s) { return dialogs::Click(s, "OK"); }, kAction, {"OK"},
     "OK", "", true},
    {"OnlyAMessageReturn", [](Dialog&) {}, [](const Shown& s) { return dialogs::Keys(s, "Return"); }, kAction, {"OK"},
     "OK", "", true},
    {"AllThreeAlternateClicked", ShowBoth, [](const Shown& s) { return dialogs::Click(s, "Alternate Action"); }, kAlternate,
     {"OK", "Alternate Action", "Cancel"}, "OK", "Cancel", true},
    {"AllThreeEscape", ShowBoth, [](const Shown& s) { return dialogs::Keys(s, "Escape"); }, kCancelButton,
     {"OK", "Alternate Action", "Cancel"}, "OK", "Cancel", true},
    {"CancelShownClicked",
     [](Dialog& d) { d.SetFlag(kCancelButton, kVisible, true); },
     [](const Shown& s) { return dialogs::Click(s, "Cancel"); }, kCancelButton, {"OK", "Cancel"}, "OK", "Cancel", true},
    {"CloseBoxWithoutCancelButton", [](Dialog&) {}, [](const Shown& s) { return dialogs::Keys(s, "alt+F4"); },
     kCancelButton, {"OK"}, "OK", "", true},
    {"CloseBoxWithCancelButton", ShowBoth, [](const Shown& s) { return dialogs::Keys(s, "alt+F4"); }, kCancelButton,
     {"OK", "Alternate Action", "Cancel"}, "OK", "Cancel", true},
    {"DefaultFalseOnANonDefaultButtonKeepsTheDefault",
     [](Dialog& d) {
       ShowBoth(d);
       d.SetFlag(kCancelButton, kDefault, false);
       d.SetFlag(kAlternate, kDefault, false);
     },
     [](const Shown& s) { return dialogs::Keys(s, "Return"); }, kAction, {"OK", "Alternate Action", "Cancel"}, "OK",
     "Cancel", true},
    {"DefaultFalseOnTheDefaultLeavesNone",
     [](Dialog& d) {
       d.SetFlag(kCancelButton, kVisible, true);
       d.SetFlag(kAction, kDefault, false);
     },
     [](const Shown& s) { return dialogs::Click(s, "OK"); }, kAction, {"OK", "Cancel"}, "", "Cancel", true},
    {"DefaultAndCancelMoved",
     [](Dialog& d) {
       ShowBoth(d);
       d.SetFlag(kAlternate, kDefault, true);
       d.SetFlag(kAction, kCancel, true);
     },
     [](const Shown& s) { return dialogs::Keys(s, "Return"); }, kAlternate, {"OK", "Alternate Action", "Cancel"},
     "Alternate Action", "OK", true},
    // A cancel index of 3 (set by compiled code into the record) stands for the
    // cancel button, as 0 does.
    {"CancelIndexThreeEscape",
     [](Dialog& d) {
       ShowBoth(d);
       d.Record()->mCancelButtonIndex = 3;
     },
     [](const Shown& s) { return dialogs::Keys(s, "Escape"); }, kCancelButton, {"OK", "Alternate Action", "Cancel"},
     "OK", "Cancel", true},
    {"AmpersandsAreNotShown",
     [](Dialog& d) {
       ShowBoth(d);
       d.SetCaption(kAction, "&Save");
       d.SetCaption(kAlternate, "Don't S&ave");
     },
     [](const Shown& s) { return dialogs::Click(s, "Save"); }, kAction, {"Save", "Don't Save", "Cancel"}, "Save", "Cancel",
     true},
    {"NoIcon",
     [](Dialog& d) {
       int32_t none = kMessageIconNone;
       MDIconSetter(d.object, 0, none);
     },
     [](const Shown& s) { return dialogs::Click(s, "OK"); }, kAction, {"OK"}, "OK", "", false},
};

class MessageDialogShown : public dialogs::DialogTest, public testing::WithParamInterface<Case> {};

TEST_P(MessageDialogShown, AnswersTheButtonTheUserChose) {
  const Case& c = GetParam();
  Dialog d;
  d.SetText(offsetof(MessageDialog, mMessage), "The document has changed.");
  d.SetText(offsetof(MessageDialog, mTitle), "Dialog test");
  c.setUp(d);
  RuntimeObject* answered = nullptr;
  std::string problem;
  RunWithUser([&] { answered = MessageDialogShowModal(d.object); }, c.user, &problem);
  ASSERT_EQ(problem, "");
  RuntimeObject* expected = d.Button(c.answered);
  EXPECT_EQ(answered, expected);
  RuntimeUnlockObject(expected);
  RuntimeUnlockObject(answered);
  EXPECT_FALSE(GetWindowChainCount() > 0 && dynamic_cast<MessageDialog::Imp*>(GetWindowChainEntry(0)))
      << "the dialog window is gone when ShowModal returns";

  const Shown& s = mShown;
  std::vector<std::string> captions;
  std::string defaultCaption, cancelCaption;
  int buttonsWidth = 0;
  for (size_t i = 0; i < s.buttons.size(); ++i) {
    const dialogs::ShownButton& b = s.buttons[i];
    captions.push_back(b.caption);
    if (b.isDefault) defaultCaption = b.caption;
    if (b.isCancel) cancelCaption = b.caption;
    EXPECT_GE(b.width, 69) << b.caption;
    if (i > 0) EXPECT_EQ(b.left, s.buttons[i - 1].left + s.buttons[i - 1].width + 8) << b.caption;
    buttonsWidth += b.width + (i > 0 ? 8 : 0);
  }
  EXPECT_EQ(captions, c.captions);
  EXPECT_EQ(defaultCaption, c.defaultCaption);
  EXPECT_EQ(cancelCaption, c.cancelCaption);
  ASSERT_FALSE(s.buttons.empty());
  EXPECT_EQ(s.buttons.front().left, s.width / 2 - buttonsWidth / 2) << "one centred row";
  EXPECT_EQ(s.width, std::max(32 + buttonsWidth + 36, s.width)) << "the buttons fit";

  // The icon's square has the icon's colours, or only the background.
  size_t iconColours = s.screenshot.ColoursIn(dialogs::OnScreen(s, 10, 12, 42, 44));
  if (c.iconDrawn) EXPECT_GT(iconColours, 2u);
  else EXPECT_EQ(iconColours, 1u);
  EXPECT_GT(s.screenshot.ColoursIn(dialogs::OnScreen(s, s.message.left, s.message.top, s.message.right,
                                                      s.message.bottom)),
            1u)
      << "the message is drawn";
  // Captions left empty come back as their standard texts; stored ones keep their "&".
  if (std::string(c.name) == "AmpersandsAreNotShown") {
    EXPECT_EQ(d.Caption(kAction), "&Save");
    EXPECT_EQ(d.Caption(kAlternate), "Don't S&ave");
  }
  EXPECT_EQ(d.Caption(kCancelButton), "Cancel");
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageDialogShown, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

using MessageDialogLayout = dialogs::DialogTest;

// A wider explanation widens the window, up to 0.8 of the available width; the
// longest wraps inside it.
TEST_F(MessageDialogLayout, ExplanationsWidenTheWindowUpToTheLimit) {
  ScreenAreas areas;
  ASSERT_TRUE(GetScreenAreas(0, &areas));
  const int limit = int(0.8 * (areas.available.right - areas.available.left));
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "every word of this explanation ";
  const char* explanations[] = {"", "An explanation somewhat wider than the message.", longText.c_str()};
  std::vector<Shown> shown;
  for (const char* explanation : explanations) {
    Dialog d;
    d.SetText(offsetof(MessageDialog, mMessage), "Saved.");
    d.SetText(offsetof(MessageDialog, mExplanation), explanation);
    std::string problem;
    RunWithUser([&] { RuntimeUnlockObject(MessageDialogShowModal(d.object)); },
                [](const Shown& s) { return dialogs::Click(s, "OK"); }, &problem);
    ASSERT_EQ(problem, "");
    shown.push_back(mShown);
  }
  EXPECT_EQ(shown[0].width, 32 + 69 + 36) << "the button row decides a short dialog's width";
  EXPECT_EQ(shown[0].explanation.bottom, shown[0].explanation.top) << "no explanation, no height";
  EXPECT_GT(shown[1].width, shown[0].width);
  EXPECT_LT(shown[1].width, limit);
  EXPECT_EQ(shown[2].width, limit);
  const int oneLine = shown[1].explanation.bottom - shown[1].explanation.top;
  EXPECT_GT(oneLine, 0);
  EXPECT_GE(shown[2].explanation.bottom - shown[2].explanation.top, 3 * oneLine) << "the long text wraps";
  EXPECT_EQ(shown[2].height, shown[2].explanation.bottom + 68 - 12)
      << "the window holds the texts and the button row";
}

TEST_F(MessageDialogLayout, IconOutOfRangeRaisesAndKeepsTheIcon) {
  Dialog d;
  RaiseCapture raises;
  MDIconSetter(d.object, 0, 3);
  MDIconSetter(d.object, 0, 7);
  MDIconSetter(d.object, 0, -2);
  ASSERT_EQ(raises.count(), 2u);
  EXPECT_EQ(raises.raised()[0].className, "OutOfBoundsException");
  EXPECT_EQ(raises.raised()[0].message,
            "The integer value 7 is not in the range of enumerated icons for the MessageDialog class.");
  EXPECT_EQ(raises.raised()[1].message,
            "The integer value -2 is not in the range of enumerated icons for the MessageDialog class.");
  EXPECT_EQ(intGetter(d.object, int32_t(offsetof(MessageDialog, mIcon))), 3);
}

// An index no button has gives the alert and a dialog without that button role.
TEST_F(MessageDialogLayout, InvalidButtonIndexesAlertAndGiveNoRole) {
  Dialog d;
  d.SetText(offsetof(MessageDialog, mMessage), "Indexes");
  d.Record()->mDefaultButton = 5;
  d.Record()->mCancelButtonIndex = 9;
  AlertCapture alerts;
  std::string problem;
  RuntimeObject* answered = nullptr;
  RunWithUser([&] { answered = MessageDialogShowModal(d.object); }, [](const Shown& s) { return dialogs::Click(s, "OK"); },
              &problem);
  ASSERT_EQ(problem, "");
  RuntimeUnlockObject(answered);
  ASSERT_EQ(alerts.count(), 2u);
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(alerts.reports()[0].message,
            "The MessageDialog's default button behavior was assigned to an invalid button index");
  EXPECT_EQ(alerts.reports()[1].message,
            "The MessageDialog's cancel button behavior was assigned to an invalid button index");
  ASSERT_EQ(mShown.buttons.size(), 1u);
  EXPECT_FALSE(mShown.buttons[0].isDefault);
  EXPECT_FALSE(mShown.buttons[0].isCancel);
}

// A button object the application keeps outlives its dialog without reaching it.
TEST(MessageDialogButtons, KeptButtonsForgetTheirDialog) {
  RuntimeObject* button = nullptr;
  {
    Dialog d;
    button = d.Button(kCancelButton);
    EXPECT_EQ(MDBBooleanGetter(button, kCancel), 1);
  }
  EXPECT_EQ(MDBBooleanGetter(button, kCancel), 0);
  MDBBooleanSetter(button, kVisible, 1);
  EXPECT_EQ(string::Adopt(MDBCaptionGetter(button, 0)).Length(), 0);
  RuntimeUnlockObject(button);
}

}  // namespace

// Dialogs whose ends come from code run during their waits (idle calls, as a
// timer's handler would): a dialog run inside another's wait, each answered or
// closed, the outer one first or the inner one first. Each run answers its own
// dialog's button, and a closed dialog answers none (the native build runs
// this under ASan).
namespace nested {

std::vector<MessageDialog::Imp*> Dialogs() {
  std::vector<MessageDialog::Imp*> found;
  for (int32_t i = 0; i < GetWindowChainCount(); ++i)
    if (auto* d = dynamic_cast<MessageDialog::Imp*>(GetWindowChainEntry(i))) found.push_back(d);
  return found;
}

struct Run {
  MessageDialog* outer;
  MessageDialog* inner;
  bool closeOuter;  // close the outer dialog instead of answering it
  bool closeInner;  // close the inner dialog instead of answering it
  bool innerFirst;  // end the inner dialog before the outer one
  int32_t innerResult = -2;
};

// In the inner dialog's wait: both end, in the run's order.
gboolean EndBoth(gpointer data) {
  auto* run = static_cast<Run*>(data);
  MessageDialog::Imp *outer = nullptr, *inner = nullptr;
  for (MessageDialog::Imp* d : Dialogs()) (d->Record() == run->outer ? outer : inner) = d;
  if (!outer || !inner) return TRUE;
  auto endOuter = [&] { run->closeOuter ? outer->Close() : outer->Action(outer->AlternatePane()); };
  auto endInner = [&] { run->closeInner ? inner->Close() : inner->Action(inner->CancelPane()); };
  if (run->innerFirst) endInner(), endOuter();
  else endOuter(), endInner();
  return FALSE;
}

// In the outer dialog's wait: the inner dialog runs.
gboolean RunInner(gpointer data) {
  auto* run = static_cast<Run*>(data);
  g_idle_add(EndBoth, run);
  run->innerResult = RunMessageDialog(run->inner);
  return FALSE;
}

}  // namespace nested

TEST_F(MessageDialogLayout, NestedDialogsEachAnswerTheirOwnButton) {
  for (int shape = 0; shape < 8; ++shape) {
    const bool closeOuter = shape & 1, closeInner = shape & 2, innerFirst = shape & 4;
    SCOPED_TRACE(std::string(closeOuter ? "outer closed" : "outer answered") +
                 (closeInner ? ", inner closed" : ", inner answered") + (innerFirst ? ", inner first" : ", outer first"));
    Dialog outer, inner;
    outer.SetText(offsetof(MessageDialog, mMessage), "Outer");
    outer.SetFlag(kAlternate, kVisible, true);
    inner.SetText(offsetof(MessageDialog, mMessage), "Inner");
    inner.SetFlag(kCancelButton, kVisible, true);
    nested::Run run{outer.Record(), inner.Record(), closeOuter, closeInner, innerFirst};
    g_idle_add(nested::RunInner, &run);
    const int32_t outerResult = RunMessageDialog(outer.Record());
    EXPECT_EQ(run.innerResult, closeInner ? kMessageButtonNone : kCancelButton);
    EXPECT_EQ(outerResult, closeOuter ? kMessageButtonNone : kAlternate);
    EXPECT_TRUE(nested::Dialogs().empty());
  }
}
