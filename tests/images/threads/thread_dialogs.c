/* Message boxes on threads started from a Timer's Action, while the main
   thread goes on turning the loop: Kill of a thread waiting in GTK's message
   box, then in the host's dialog window, returns with the thread ended and its
   code unwound; Quit with two threads waiting in both ends them and the run. */
#include "threadkit.h"

extern void AskUser(struct Object* thread);
extern void AskUserWithButtons(struct Object* thread);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void timerModeSetter(struct Object* timer, int parameter, int value);
extern void timerPeriodSetter(struct Object* timer, int parameter, int value);
extern void VQ_ApplicationQuit(struct Object* app);
extern stringStorage* gDialogText;

VQ_STRING(kApplication, "Application");
VQ_STRING(kDialogsApp, "ThreadDialogsApp");
VQ_STRING(kTimer, "Timer");
VQ_STRING(kTicker, "Ticker");
VQ_STRING(kThread, "Thread");
VQ_STRING(kAsker, "Asker");
VQ_STRING(kButtonsAsker, "ButtonsAsker");
VQ_STRING(kText, "From a thread");

enum { kOpen, kClose };
/* Actions between the start of a thread and what is done to it. */
enum { kActionsWaiting = 5 };

static struct Object* gApp;
static struct Object* gTimer;
static struct Object* gAsking[2];
static int gStep, gActions;

static void Say(const char* what) {
  printf("%s\n", what);
  fflush(0);
}

static struct Object* Start(stringStorage* name, void* run) {
  struct Object* t = KitNew(KitSubclass(VQ_STR(kThread), name, run));
  threadRun(t);
  return t;
}

static void Kill(struct Object* t) {
  ThreadKill(t);
  printf("Kill returned; the thread's State: %d\n", ThreadGetState(t, 0));
  fflush(0);
  RuntimeUnlockObject(t);
}

static void OnAction(struct Object* timer) {
  if (++gActions < kActionsWaiting) return;
  gActions = 0;
  switch (gStep++) {
    case 0:
      Say("a thread shows MsgBox");
      gAsking[0] = Start(VQ_STR(kAsker), AskUser);
      break;
    case 1:
      Kill(gAsking[0]);
      Say("a thread shows MsgBox with buttons");
      gAsking[0] = Start(VQ_STR(kButtonsAsker), AskUserWithButtons);
      break;
    case 2:
      Kill(gAsking[0]);
      Say("two threads show them");
      gAsking[0] = Start(VQ_STR(kAsker), AskUser);
      gAsking[1] = Start(VQ_STR(kButtonsAsker), AskUserWithButtons);
      break;
    case 3:
      Say("Quit");
      VQ_ApplicationQuit(gApp);
      break;
  }
}

static void OnOpen(struct Object* app) {
  gApp = app;
  gDialogText = VQ_STR(kText);
  AppAutoCloseSetter(app, 0, 0);
  struct Class* ticker = VQSubclass(RuntimeLookupClass(VQ_STR(kTimer)), VQ_STR(kTicker));
  ticker->events[0].vector = OnAction;
  gTimer = RuntimeNewObject(ticker);
  timerPeriodSetter(gTimer, 0, 20);
  timerModeSetter(gTimer, 0, 2);
}

static void OnClose(struct Object* app) { Say("Close"); }

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* mine = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kDialogsApp));
  mine->events[kOpen].vector = OnOpen;
  mine->events[kClose].vector = OnClose;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  printf("RuntimeRun returned; the threads' States: %d %d\n", ThreadGetState(gAsking[0], 0),
         ThreadGetState(gAsking[1], 0));
  RuntimeUnlockObject(gAsking[0]);
  RuntimeUnlockObject(gAsking[1]);
  RuntimeUnlockObject(gTimer);
  return RuntimeExit();
}
