// MsgBox on a real display, answered as a user answers it: the dialog shows the
// first line as its message and the rest as its explanation, offers the buttons
// and the icon that the button code asks for, and the button the user clicks
// (or closing the dialog) decides the result.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/strings/StringStorage.h"
#include "support/XUser.h"

// Runs MsgBox on the test's own thread and answers it from a second one, since the call does not
// return until the dialog is answered. A 50 ms timer fires inside the dialog's main loop, copies
// what the dialog shows into an Observed, and closes the dialog once a deadline passes. The second
// thread waits for that copy, then clicks a screen position or presses keys, touching no GTK
// object itself. The test joins the thread and removes the timer before it compares anything.
extern "C" void RuntimeMsgBox(stringStorage* text);
extern "C" int32_t VB_RuntimeMsgBox(stringStorage* text, int32_t buttons, stringStorage* title);

namespace {

using namespace std::chrono_literals;
using xuser::Clock;

// Under emulation GTK takes seconds to start; each wait is generous and polled.
constexpr auto kAppearTimeout = std::chrono::milliseconds(120s);
// Twice kAppearTimeout: an answer by keys can wait 120 s for the copy and 120 s more for the
// window, and the watchdog should not close the dialog under it.
constexpr auto kWatchdog = 240s;

struct Button {
  std::string caption;
  int x = 0, y = 0;  // the centre on the screen
  bool isDefault = false;
};

// What the dialog showed, read from inside its nested main loop.
struct Observed {
  // Guards the fields that the timer writes and the driver thread reads; the test reads them
  // without it only after the join and the removal of the timer.
  std::mutex mutex;
  bool found = false;
  std::string title;
  std::string message, explanation;
  GtkMessageType messageType = GTK_MESSAGE_OTHER;
  std::vector<Button> buttons;
  bool watchdogFired = false;
  Clock::time_point deadline;
};

GtkWidget* FindMessageDialog() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = toplevels; l && !found; l = l->next)
    if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) found = GTK_WIDGET(l->data);
  g_list_free(toplevels);
  return found;
}

void CollectButtons(GtkWidget* widget, gpointer data) {
  auto* buttons = static_cast<std::vector<Button>*>(data);
  if (!GTK_IS_BUTTON(widget) || !gtk_widget_get_mapped(widget)) return;
  GtkAllocation a;
  // The allocation is relative to the window the button draws in, so that window's screen origin
  // is added: origin 300, x 20 and width 80 give a centre at 300 + 20 + 40 = 360.
  gtk_widget_get_allocation(widget, &a);
  int originX, originY;
  gdk_window_get_origin(gtk_widget_get_window(widget), &originX, &originY);
  Button b;
  const char* label = gtk_button_get_label(GTK_BUTTON(widget));
  // A stock button's label is an id such as gtk-yes; the lookup turns it into the shown text,
  // _Yes, which loses its underscore below. An id that is not found stays as it is.
  if (label && gtk_button_get_use_stock(GTK_BUTTON(widget))) {
    GtkStockItem item;
    if (gtk_stock_lookup(label, &item)) label = item.label;
  }
  for (const char* p = label ? label : ""; *p; ++p)
    if (*p != '_') b.caption += *p;  // without the mnemonic marker
  b.x = originX + a.x + a.width / 2;
  b.y = originY + a.y + a.height / 2;
  b.isDefault = gtk_widget_has_default(widget);
  buttons->push_back(b);
}

// Returning TRUE keeps the timer alive for the next tick, and the test later removes it by its id.
// A tick that finds no dialog, or one without usable buttons, leaves found false, and the next
// tick starts afresh.
gboolean ObserveDialog(gpointer data) {
  Observed* observed = static_cast<Observed*>(data);
  GtkWidget* dialog = FindMessageDialog();
  if (!dialog) return TRUE;
  std::lock_guard<std::mutex> lock(observed->mutex);
  // Checked before found, so that a dialog already copied but never answered is closed too; the
  // response ends the blocked MsgBox call.
  if (Clock::now() >= observed->deadline) {
    observed->watchdogFired = true;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
    return TRUE;
  }
  if (observed->found) return TRUE;
  std::vector<Button> buttons;
  gtk_container_foreach(GTK_CONTAINER(gtk_dialog_get_action_area(GTK_DIALOG(dialog))), CollectButtons, &buttons);
  for (const Button& b : buttons)
    if (b.x <= 0) return TRUE;  // not laid out yet
  if (buttons.empty()) return TRUE;
  // Left to right, as the user sees them.
  std::sort(buttons.begin(), buttons.end(), [](const Button& a, const Button& b) { return a.x < b.x; });
  observed->buttons = buttons;
  const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
  observed->title = title ? title : "";
  gchar *text = nullptr, *secondary = nullptr;
  // The two strings come back as copies that the caller must free.
  g_object_get(dialog, "text", &text, "secondary-text", &secondary, "message-type", &observed->messageType, nullptr);
  observed->message = text ? text : "";
  observed->explanation = secondary ? secondary : "";
  g_free(text);
  g_free(secondary);
  observed->found = true;
  return TRUE;
}

enum class Answer { Click, Keys };

struct MsgBoxCase {
  const char* name;
  const char* text;
  int32_t buttons;  // -1: the plain MsgBox
  Answer answer;
  const char* choice;  // the caption to click or the keys to press
  int32_t result;
  const char* message;
  const char* explanation;
  std::vector<std::string> captions;  // in the dialog's order
  const char* defaultCaption;         // nil: no default button
  GtkMessageType messageType;
};

void PrintTo(const MsgBoxCase& c, std::ostream* os) { *os << c.name; }

// The button code is a sum: 0x112 is 0x100 for the second default, 0x10 for the error icon and 2
// for Abort, Retry and Ignore. The default counts in that order, so it is Retry, although the
// dialog shows Ignore, Abort, Retry from left to right.
const MsgBoxCase kCases[] = {
    {"PlainSplitsAtTheFirstLine", "Saved.\nAll files were written.", -1, Answer::Click, "OK", 0, "Saved.",
     "All files were written.", {"OK"}, "OK", GTK_MESSAGE_INFO},
    {"PlainLeadingLineFeedIsAllMessage", "\nabc", -1, Answer::Click, "OK", 0, "\nabc", "", {"OK"}, "OK",
     GTK_MESSAGE_INFO},
    {"YesNoQuestionYes", "Keep it?", 0x24, Answer::Click, "Yes", 6, "Keep it?", "", {"No", "Yes"}, "Yes",
     GTK_MESSAGE_QUESTION},
    {"YesNoQuestionNo", "Keep it?", 0x24, Answer::Click, "No", 7, "Keep it?", "", {"No", "Yes"}, "Yes",
     GTK_MESSAGE_QUESTION},
    {"YesNoClosedWithEscape", "Keep it?", 0x24, Answer::Keys, "Escape", 2, "Keep it?", "", {"No", "Yes"}, "Yes",
     GTK_MESSAGE_QUESTION},
    {"AbortRetryIgnoreSecondDefault", "Disk error\nThe disk did not answer.", 0x112, Answer::Keys, "Return", 4,
     "Disk error", "The disk did not answer.", {"Ignore", "Abort", "Retry"}, "Retry", GTK_MESSAGE_ERROR},
    {"AbortRetryIgnoreAbort", "Disk error", 0x12, Answer::Click, "Abort", 3, "Disk error", "",
     {"Ignore", "Abort", "Retry"}, "Abort", GTK_MESSAGE_ERROR},
    {"UnknownButtonsCodeIsOK", "Note", 9, Answer::Click, "OK", 1, "Note", "", {"OK"}, "OK", GTK_MESSAGE_OTHER},
    {"RetryCancelCaution", "Again?", 0x35, Answer::Click, "Cancel", 2, "Again?", "", {"Cancel", "Retry"}, "Retry",
     GTK_MESSAGE_WARNING},
};

class MsgBoxOnScreen : public testing::TestWithParam<MsgBoxCase> {};

const char kTitle[] = "MsgBox test";

// The user's side, on another thread while the dialog runs on this one.
std::string AnswerDialog(const MsgBoxCase& c, Observed* observed) {
  std::vector<Button> buttons;
  // Copies the buttons in the same locked step that reads found, so the list used below is
  // complete and needs no lock.
  bool ready = xuser::PollUntil(kAppearTimeout, [&] {
    std::lock_guard<std::mutex> lock(observed->mutex);
    buttons = observed->buttons;
    return observed->found;
  });
  if (!ready) return "no message dialog appeared";
  if (c.answer == Answer::Keys) {
    // Keys go to a window found by its exact title, so a case answered by keys needs a button
    // code: the plain call passes no title.
    std::string window = xuser::WaitForWindow(std::string("^") + kTitle + "$", kAppearTimeout);
    if (window.empty()) return "the dialog's window has no title to find it by";
    return xuser::PressKeys(window, c.choice) ? "" : std::string("xdotool could not press ") + c.choice;
  }
  for (const Button& b : buttons)
    if (b.caption == c.choice) return xuser::Click(b.x, b.y) ? "" : "xdotool could not click";
  return std::string("no button ") + c.choice;
}

TEST_P(MsgBoxOnScreen, ShowsTheTextAndAnswersTheButton) {
  const MsgBoxCase& c = GetParam();
  Observed observed;
  observed.deadline = Clock::now() + kWatchdog;
  guint observer = g_timeout_add(50, ObserveDialog, &observed);
  std::string driverProblem;
  std::thread driver([&] { driverProblem = AnswerDialog(c, &observed); });
  string text(c.text), title(kTitle);
  int32_t result = 0;
  if (c.buttons < 0) RuntimeMsgBox(text.Storage());
  else result = VB_RuntimeMsgBox(text.Storage(), c.buttons, title.Storage());
  driver.join();
  // The timer holds a pointer to the local observed, so it must go before the test returns.
  g_source_remove(observer);

  EXPECT_EQ(driverProblem, "");
  EXPECT_FALSE(observed.watchdogFired) << "the dialog had to be closed by the watchdog";
  EXPECT_TRUE(FindMessageDialog() == nullptr) << "the dialog is gone when MsgBox returns";
  ASSERT_TRUE(observed.found);
  if (c.buttons >= 0) {
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(observed.title, kTitle);
  }
  EXPECT_EQ(observed.message, c.message);
  EXPECT_EQ(observed.explanation, c.explanation);
  EXPECT_EQ(observed.messageType, c.messageType);
  std::vector<std::string> captions;
  std::string defaultCaption;
  for (const Button& b : observed.buttons) {
    captions.push_back(b.caption);
    if (b.isDefault) defaultCaption = b.caption;
  }
  EXPECT_EQ(captions, c.captions);
  EXPECT_EQ(defaultCaption, c.defaultCaption ? c.defaultCaption : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, MsgBoxOnScreen, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MsgBoxCase>& info) { return std::string(info.param.name); });

}  // namespace
