/* Message boxes on threads started from a Timer's Action, while the main
   thread goes on turning the loop: Kill of a thread waiting in GTK's message
   box, then in the host's dialog window, returns with the thread ended and its
   code unwound; Quit with two threads waiting in both ends them and the run. */
#include "threadkit.h"

extern void AskUser(struct Object* thread);
extern void AskUserWithButtons(struct Object* thread);
extern void VQ_ApplicationQuit(struct Object* app);
extern stringStorage* gDialogText;

VQ_STRING(kDialogsApp, "ThreadDialogsApp");
VQ_STRING(kThread, "Thread");
VQ_STRING(kAsker, "Asker");
VQ_STRING(kButtonsAsker, "ButtonsAsker");
VQ_STRING(kText, "From a thread");

/* Actions between the start of a thread and what is done to it. */
enum { kActionsWaiting = 5 };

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
      VQ_ApplicationQuit(KitApp());
      break;
  }
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  gDialogText = VQ_STR(kText);
  KitRunWithTimer(VQ_STR(kDialogsApp), 20, OnAction);
  printf("RuntimeRun returned; the threads' States: %d %d\n", ThreadGetState(gAsking[0], 0),
         ThreadGetState(gAsking[1], 0));
  RuntimeUnlockObject(gAsking[0]);
  RuntimeUnlockObject(gAsking[1]);
  return RuntimeExit();
}
