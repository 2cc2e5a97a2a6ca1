// The runtime error dialog on a real display, answered as a user answers it:
// the dialog must appear with the report's text, OK (or closing it) must return
// to the reporting code, and Cancel must end the process with status 1.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "runtime/app/RuntimeErrorAlert.h"
#include "support/XUser.h"

namespace {

using namespace std::chrono_literals;
using xuser::Clock;

// Under emulation GTK takes seconds to start; each wait is generous and polled.
constexpr auto kAppearTimeout = std::chrono::milliseconds(120s);
constexpr auto kDrawnTimeout = std::chrono::milliseconds(60s);
// If the driver never answers, the dialog answers itself after this, so a broken
// driver fails the test instead of hanging it.
constexpr auto kWatchdog = 240s;
const char kTitlePattern[] = "^Runtime Error$";

// What the dialog showed, read from inside its nested main loop.
struct Observed {
  std::mutex mutex;
  bool found = false;
  bool modal = false;
  bool hasParent = true;
  GtkMessageType messageType = GTK_MESSAGE_OTHER;
  bool hasCancel = false;
  std::vector<std::string> labels;
  int okX = 0, okY = 0;  // the centre of OK on the screen
  bool watchdogFired = false;
  Clock::time_point deadline;
};

GtkWidget* FindRuntimeErrorDialog() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = toplevels; l && !found; l = l->next) {
    GtkWindow* window = GTK_WINDOW(l->data);
    const char* title = gtk_window_get_title(window);
    if (GTK_IS_MESSAGE_DIALOG(window) && title && strcmp(title, "Runtime Error") == 0 &&
        gtk_widget_get_mapped(GTK_WIDGET(window)))
      found = GTK_WIDGET(window);
  }
  g_list_free(toplevels);
  return found;
}

void CollectLabels(GtkWidget* widget, gpointer labels) {
  if (GTK_IS_LABEL(widget))
    static_cast<std::vector<std::string>*>(labels)->push_back(gtk_label_get_text(GTK_LABEL(widget)));
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), CollectLabels, labels);
}

// A GLib timeout: runs in the dialog's nested loop like any other source of the application.
gboolean ObserveDialog(gpointer data) {
  Observed* observed = static_cast<Observed*>(data);
  GtkWidget* dialog = FindRuntimeErrorDialog();
  if (!dialog) return TRUE;
  std::lock_guard<std::mutex> lock(observed->mutex);
  if (Clock::now() >= observed->deadline) {
    observed->watchdogFired = true;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return FALSE;
  }
  if (observed->found) return TRUE;
  GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  GtkAllocation allocation;
  if (!ok || !gtk_widget_get_mapped(ok)) return TRUE;
  gtk_widget_get_allocation(ok, &allocation);
  if (allocation.width <= 1) return TRUE;
  // A button has no X window of its own: its allocation is relative to the dialog's.
  int originX, originY;
  gdk_window_get_origin(gtk_widget_get_window(ok), &originX, &originY);
  observed->okX = originX + allocation.x + allocation.width / 2;
  observed->okY = originY + allocation.y + allocation.height / 2;
  observed->modal = gtk_window_get_modal(GTK_WINDOW(dialog));
  observed->hasParent = gtk_window_get_transient_for(GTK_WINDOW(dialog)) != nullptr;
  g_object_get(dialog, "message-type", &observed->messageType, nullptr);
  observed->hasCancel = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL) != nullptr;
  CollectLabels(dialog, &observed->labels);
  observed->found = true;
  return TRUE;
}

// A background task that is always ready, as the runtime's thread scheduler is
// while threads wait to run; it must neither stop during the dialog nor keep the
// caller from getting back after OK.
struct BusyTask {
  std::atomic<int> ticks{0};
  bool gaveUp = false;
  Clock::time_point deadline;
};

gboolean TickBusyTask(gpointer data) {
  BusyTask* task = static_cast<BusyTask*>(data);
  ++task->ticks;
  g_usleep(1000);
  if (Clock::now() < task->deadline) return TRUE;
  task->gaveUp = true;
  return FALSE;
}

class RuntimeErrorDialogTest : public testing::Test {
 protected:
  // The test main fails any report; these tests want the real dialog.
  void SetUp() override { mPreviousHook = SetRuntimeErrorAlertHook(nullptr); }
  void TearDown() override { SetRuntimeErrorAlertHook(mPreviousHook); }

 private:
  RuntimeErrorAlertHook mPreviousHook = nullptr;
};

// Waits until the dialog shows on the screen and is drawn, from a screenshot.
std::string CheckDialogIsOnScreen(const std::string& window) {
  xuser::Rect rect;
  if (!xuser::WindowGeometry(window, &rect)) return "no geometry for the dialog window";
  if (rect.width < 100 || rect.height < 50) return "the dialog window is too small";
  xuser::Screenshot shot;
  bool drawn = xuser::PollUntil(kDrawnTimeout, [&] {
    // Text, an icon and buttons: many colours; an undrawn window is one flat colour.
    return xuser::TakeScreenshot(&shot) && shot.ColoursIn(rect) > 8;
  });
  if (shot.width == 0) return "no screenshot";
  return drawn ? "" : "the dialog's area of the screen is not drawn";
}

enum class Answer { ClickOK, PressKeys };

struct ContinueCase {
  const char* name;
  Answer answer;
  const char* keys;
  short code;
  const char* message;
  const char* shownMessage;  // the message as the label shows it
  bool screenshot;
};

void PrintTo(const ContinueCase& c, std::ostream* os) { *os << c.name; }

const ContinueCase kContinueCases[] = {
    {"ClickOK", Answer::ClickOK, nullptr, 4, nullptr, "", true},
    {"PressAltO", Answer::PressKeys, "alt+o", 2, "Window1 \xff.Action", "Window1 \xef\xbf\xbd.Action", false},
    {"EscapeClosesTheDialog", Answer::PressKeys, "Escape", 7, "no reply", "no reply", false},
};

class RuntimeErrorDialogContinues : public RuntimeErrorDialogTest,
                                    public testing::WithParamInterface<ContinueCase> {};

// The user's side, on another thread while the dialog runs on this one. It
// answers once the dialog has been read and the background task has run, so
// that what the test checks has happened before the dialog goes away.
std::string AnswerDialog(const ContinueCase& c, Observed* observed, const BusyTask* busy) {
  std::string window = xuser::WaitForWindow(kTitlePattern, kAppearTimeout);
  if (window.empty()) return "no \"Runtime Error\" window appeared";
  if (c.screenshot) {
    std::string problem = CheckDialogIsOnScreen(window);
    if (!problem.empty()) return problem;
  }
  int x = 0, y = 0;
  bool ready = xuser::PollUntil(kAppearTimeout, [&] {
    std::lock_guard<std::mutex> lock(observed->mutex);
    x = observed->okX;
    y = observed->okY;
    return observed->found && busy->ticks > 0;
  });
  if (!ready) return "the dialog was never laid out, or the background task never ran";
  if (c.answer == Answer::PressKeys)
    return xuser::PressKeys(window, c.keys) ? "" : std::string("xdotool could not press ") + c.keys;
  return xuser::Click(x, y) ? "" : "xdotool could not click OK";
}

TEST_P(RuntimeErrorDialogContinues, ReturnsToTheCaller) {
  const ContinueCase& c = GetParam();
  Observed observed;
  observed.deadline = Clock::now() + kWatchdog;
  BusyTask busy;
  busy.deadline = Clock::now() + kWatchdog;
  guint observer = g_timeout_add(50, ObserveDialog, &observed);
  guint task = g_idle_add(TickBusyTask, &busy);

  std::string driverProblem;
  std::thread driver([&] { driverProblem = AnswerDialog(c, &observed, &busy); });
  DisplayRuntimeErrorAlert(131, c.code, "../Universal/StringMap", 586, "newSize > 0", c.message);
  bool stillShown = !xuser::FindVisibleWindows(kTitlePattern).empty();
  driver.join();
  if (!observed.watchdogFired) g_source_remove(observer);
  if (!busy.gaveUp) g_source_remove(task);

  EXPECT_EQ(driverProblem, "");
  EXPECT_FALSE(observed.watchdogFired) << "nobody answered the dialog";
  EXPECT_FALSE(stillShown) << "the dialog is still on the screen after it returned";
  EXPECT_GT(busy.ticks.load(), 0) << "the background task did not run during the dialog";
  EXPECT_FALSE(busy.gaveUp) << "the dialog did not return while a background task was ready";

  std::lock_guard<std::mutex> lock(observed.mutex);
  ASSERT_TRUE(observed.found);
  EXPECT_TRUE(observed.modal);
  EXPECT_FALSE(observed.hasParent);
  EXPECT_EQ(observed.messageType, GTK_MESSAGE_ERROR);
  EXPECT_TRUE(observed.hasCancel);
  std::string expected = FormatRuntimeErrorText(c.code, "../Universal/StringMap", 586, "newSize > 0", c.shownMessage);
  EXPECT_NE(std::find(observed.labels.begin(), observed.labels.end(), expected), observed.labels.end())
      << "no label shows:\n" << expected << "\nlabels:\n" << testing::PrintToString(observed.labels);
}

INSTANTIATE_TEST_SUITE_P(Answers, RuntimeErrorDialogContinues, testing::ValuesIn(kContinueCases),
                         [](const testing::TestParamInfo<ContinueCase>& info) { return info.param.name; });

// Waits for the child to end; kills it if it does not.
int WaitForExit(pid_t child, std::chrono::milliseconds timeout) {
  int status = 0;
  bool ended = xuser::PollUntil(timeout, [&] { return waitpid(child, &status, WNOHANG) == child; });
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  return status;
}

TEST_F(RuntimeErrorDialogTest, CancelEndsTheProcessWithStatus1) {
  constexpr int kReturned = 42;  // the child's status if the alert came back
  fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DisplayRuntimeErrorAlert(131, kErrorFailedAssertion, "../Universal/StringMap", 586, "newSize > 0", nullptr);
    _exit(kReturned);
  }
  std::string window = xuser::WaitForWindow(kTitlePattern, kAppearTimeout);
  bool pressed = !window.empty() && xuser::PressKeys(window, "alt+c");
  int status = WaitForExit(child, pressed ? kAppearTimeout : 0ms);
  ASSERT_FALSE(window.empty()) << "no \"Runtime Error\" window appeared";
  ASSERT_TRUE(pressed);
  ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(xuser::FindVisibleWindows(kTitlePattern).empty());
}

}  // namespace
