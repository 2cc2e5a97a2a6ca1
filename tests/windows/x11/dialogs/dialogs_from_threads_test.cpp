// The blocking dialogs and modal windows called from a language thread other
// than the main one: the thread waits by yielding while the main thread's loop
// shows the dialog and takes its answer, whether the thread was started inside
// an event handler (a timer's Action, here a GLib timeout) or while its
// starter waits with DoEvents there; and Kill of a thread waiting in one
// returns with the thread ended and the dialog gone. The answers are given
// from the main loop itself, as events would be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "runtime/app/ApplicationObject.h"
#include "runtime/app/RuntimeErrorDialog.h"
#include "runtime/loop/MainLoop.h"
#include "support/LanguageThreads.h"
#include "support/RaiseCapture.h"
#include "windows/drag/DragItem.h"
#include "windows/dialogs/FolderItemDialog.h"
#include "windows/dialogs/SelectColor.h"
#include "windows/menus/MenuItemClass.h"
#include "windows/menus/PopUpMenus.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/x11/dialogs/dialog_services.h"

extern "C" void RuntimeMsgBox(stringStorage* text);
extern "C" int32_t VB_RuntimeMsgBox(stringStorage* text, int32_t buttons, stringStorage* title);
extern "C" void RuntimeShowModal(RuntimeObject* window);
extern "C" void RuntimeHideWindow(RuntimeObject* window);

namespace {

using language_threads::NewThread;

// A hang fails the run instead of holding it until the test's time is up.
class Watchdog {
 public:
  explicit Watchdog(std::string what) : mWhat(std::move(what)), mThread([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mDone = true;
    }
    mChanged.notify_all();
    mThread.join();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mMutex);
    if (mChanged.wait_for(lock, std::chrono::seconds(60), [this] { return mDone; })) return;
    fprintf(stderr, "hung: %s\n", mWhat.c_str());
    fflush(stderr);
    _exit(1);
  }
  std::string mWhat;
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mDone = false;
  std::thread mThread;
};

RuntimeObject* gModalWindow = nullptr;

struct DialogKind {
  const char* name;
  std::function<void()> show;
};

const DialogKind kKinds[] = {
    {"MsgBox", [] { RuntimeMsgBox(string("From a thread").Storage()); }},
    {"MsgBoxWithButtons",
     [] { VB_RuntimeMsgBox(string("From a thread").Storage(), 0x24, string("Question").Storage()); }},
    {"SelectColor",
     [] {
       uint32_t colour = 0;
       selectColor(&colour, string("Colour").Storage());
     }},
    {"OpenFileDialog", [] { RuntimeUnlockObject(RuntimeGetOpenFolderItem(nullptr)); }},
    {"ShowModalWindow", [] { RuntimeShowModal(gModalWindow); }},
    {"RuntimeErrorAlert", [] { RunRuntimeErrorDialog("From a thread"); }},
    {"ContextualMenu",
     [] {
       RuntimeObject* root = NewMenuItemWithText(string("Root"));
       RuntimeObject* item = NewMenuItemWithText(string("Item"));
       RuntimeMenuItemAppend(root, item);
       RuntimeUnlockObject(item);
       RuntimeUnlockObject(RuntimeMenuItemPopUp(root, 100, 100));
       RuntimeUnlockObject(root);
     }},
};

const DialogKind* gKind = nullptr;
std::atomic<bool> gShowReturned{false};
int32_t gSleepFirst = 0;

void ShowFromThread(RuntimeObject* self) {
  if (gSleepFirst) ThreadSleep(self, gSleepFirst, 0);
  gKind->show();
  gShowReturned = true;
}

// Whether a dialog, or the modal window, is on the screen.
bool AnythingShown() {
  bool shown = false;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next)
    if (gtk_widget_get_mapped(GTK_WIDGET(l->data))) shown = true;
  g_list_free(toplevels);
  return shown;
}

// Whether a dialog is on the screen (the modal window is the application's and
// stays when its wait ends).
bool DialogShown() {
  RuntimeViewWindow* modal = AsWindowObject(gModalWindow)->imp;
  GtkWidget* kept = modal ? GTK_WIDGET(modal->GetGtkWindow()) : nullptr;
  bool shown = false;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next)
    if (l->data != kept && gtk_widget_get_mapped(GTK_WIDGET(l->data))) shown = true;
  g_list_free(toplevels);
  return shown;
}

// What a user's answer does: cancels a GTK dialog, closes a menu, closes the
// dialog window, hides the modal window.
gboolean AnswerShown(gpointer) {
  if (!AnythingShown()) return TRUE;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next)
    if (GTK_IS_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
      gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
  for (GList* l = toplevels; l; l = l->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
    if (child && GTK_IS_MENU(child) && gtk_widget_get_mapped(child)) gtk_menu_popdown(GTK_MENU(child));
  }
  g_list_free(toplevels);
  for (int32_t i = 0; i < GetWindowChainCount(); ++i)
    if (auto* d = dynamic_cast<MessageDialog::Imp*>(GetWindowChainEntry(i))) d->CloseRequested();
  if (AsWindowObject(gModalWindow)->imp && AsWindowObject(gModalWindow)->imp->IsVisible())
    RuntimeHideWindow(gModalWindow);
  return TRUE;
}

bool gStarted = false;

// Whether the thread has run and ended (before it runs it is not running either).
bool Ended(RuntimeObject* t) { return gStarted && ThreadGetState(t, 0) == 4; }

// Turns the loop until the condition holds (20 s at most).
template <typename Condition>
bool TurnUntil(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  guint wake = g_timeout_add(20, [](gpointer) -> gboolean { return TRUE; }, nullptr);
  while (!condition() && std::chrono::steady_clock::now() < end) DoOneEvent(true);
  g_source_remove(wake);
  return condition();
}

enum class Start { kInAction, kDoEventsInAction };

RuntimeObject* gThread = nullptr;

// The Action: starts the thread and, when asked, waits for its end with DoEvents.
gboolean Action(gpointer start) {
  threadRun(gThread);
  gStarted = true;
  if (*static_cast<Start*>(start) == Start::kDoEventsInAction) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Ended(gThread) && std::chrono::steady_clock::now() < end) RuntimeDoEvents(nullptr, 20);
  }
  return FALSE;
}

class DialogsFromThreads : public testing::TestWithParam<DialogKind> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialogs::InstallDialogServices());
    gModalWindow = ObjectDefinition::NewInstance(GetWindowDefinition());
    gKind = &GetParam();
    gShowReturned = false;
    gStarted = false;
    gSleepFirst = 0;
    // Large frames under the sanitizers, and GTK's own deep ones.
    gThread = NewThread(ShowFromThread, 8 << 20);
  }
  void TearDown() override {
    RuntimeUnlockObject(gThread);
    RuntimeCloseWindow(gModalWindow);
    RuntimeUnlockObject(gModalWindow);
    dialogs::RemoveDialogServices();
  }

  // Starts the thread from an Action and answers what it shows from the loop.
  void ShowAndAnswer(Start start) {
    Watchdog watchdog(std::string(GetParam().name) + (start == Start::kInAction ? " in an Action" : " with DoEvents"));
    static Start how;
    how = start;
    guint answerer = g_timeout_add(30, AnswerShown, nullptr);
    g_timeout_add(0, Action, &how);
    EXPECT_TRUE(TurnUntil([] { return Ended(gThread); }));
    g_source_remove(answerer);
    EXPECT_TRUE(gShowReturned);
  }
};

TEST_P(DialogsFromThreads, AnsweredWhenStartedInAnAction) { ShowAndAnswer(Start::kInAction); }

TEST_P(DialogsFromThreads, AnsweredWhileTheStarterWaitsWithDoEvents) {
  gSleepFirst = 50;
  ShowAndAnswer(Start::kDoEventsInAction);
}

TEST_P(DialogsFromThreads, KillEndsTheWaitAndTheDialog) {
  Watchdog watchdog(std::string(GetParam().name) + " killed");
  static Start how = Start::kInAction;
  g_timeout_add(0, Action, &how);
  ASSERT_TRUE(TurnUntil(AnythingShown));
  RaiseCapture raises;
  ThreadKill(gThread);
  EXPECT_TRUE(Ended(gThread));
  EXPECT_EQ(raises.classNames(), std::vector<std::string>{"ThreadEndException"});
  EXPECT_TRUE(TurnUntil([] { return !DialogShown(); })) << "the dialog stays on the screen";
}

void DragFromThread(RuntimeObject*) {
  RuntimeObject* item = CreateDragItemForRect(10, 10, 50, 40);
  DragItemDrag(item);
  RuntimeUnlockObject(item);
  gShowReturned = true;
}

// The internal drag's own loop, on a thread whose starter waits in its Action
// with DoEvents (inside GTK's loop): with no button down the drag ends at its
// first look at the pointer, and the thread with it.
TEST(InternalDragFromThreads, EndsWhileTheStarterWaitsWithDoEvents) {
  ASSERT_TRUE(dialogs::InstallDialogServices());
  Watchdog watchdog("internal drag with DoEvents");
  gShowReturned = false;
  gStarted = false;
  gThread = NewThread(DragFromThread, 8 << 20);
  static Start how = Start::kDoEventsInAction;
  g_timeout_add(0, Action, &how);
  EXPECT_TRUE(TurnUntil([] { return Ended(gThread); }));
  EXPECT_TRUE(gShowReturned);
  RuntimeUnlockObject(gThread);
  dialogs::RemoveDialogServices();
}

INSTANTIATE_TEST_SUITE_P(Kinds, DialogsFromThreads, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<DialogKind>& info) { return std::string(info.param.name); });

// Whether this program can start itself again (not when an emulator runs it).
bool CanRunItselfAgain() {
  pid_t child = fork();
  if (child == 0) {
    char* const argv[] = {const_cast<char*>("again"), const_cast<char*>("--gtest_list_tests"),
                          const_cast<char*>("--gtest_filter=-*"), nullptr};
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    execv("/proc/self/exe", argv);
    _exit(127);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr size_t kKindCount = sizeof kKinds / sizeof kKinds[0];
RuntimeObject* gAsking[kKindCount];

void ShowKindOfThread(RuntimeObject* self) {
  for (size_t i = 0; i < kKindCount; ++i)
    if (gAsking[i] == self) kKinds[i].show();
}

gboolean StartEveryKind(gpointer) {
  for (RuntimeObject* t : gAsking) threadRun(t);
  return FALSE;
}

// Quit, which kills the threads first, while a thread waits in each kind at
// once: in a process of its own, run afresh (the quit flag is never cleared,
// and a fork would share the X connection).
TEST(DialogsFromThreadsAtQuit, QuitEndsEveryWaitAndDialog) {
  if (!CanRunItselfAgain()) GTEST_SKIP() << "the program cannot start itself again here";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Watchdog watchdog("Quit");
        if (!dialogs::InstallDialogServices()) _exit(2);
        gModalWindow = ObjectDefinition::NewInstance(GetWindowDefinition());
        for (RuntimeObject*& t : gAsking) t = NewThread(ShowKindOfThread, 8 << 20);
        g_timeout_add(0, StartEveryKind, nullptr);
        gStarted = true;
        if (!TurnUntil(AnythingShown)) _exit(3);
        RaiseCapture raises;
        ApplicationQuit(nullptr, 1);
        if (!IsQuitting() || !std::all_of(std::begin(gAsking), std::end(gAsking), Ended)) _exit(4);
        _exit(TurnUntil([] { return !DialogShown(); }) ? 0 : 5);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
