/* Language threads while the main loop turns: a thread sleeping for a second
   while a Timer keeps firing, Resume ending a long sleep at once, DoEvents and
   SleepCurrentThread on a thread, and Quit with a thread still asleep. */
#include "threadkit.h"

/* Steps through the cases from a Timer's Action, with gStep holding the place between calls. The
   handler does not wait for a thread, as that would keep the loop from turning. A thread reports
   its wake by writing gElapsed, which is negative until then, so steps 1, 3 and 4 return early and
   look again at the next Action. Step 4 ends the run with Quit, after which ImageMain goes on. */
extern void SleepLong(struct Object* thread);
extern void VQ_ApplicationQuit(struct Object* app);
extern void RuntimeDoEvents(struct Object* app, int milliseconds);
extern void AppSleepCurrentThread(struct Object* app, int milliseconds);

VQ_STRING(kLoopApp, "ThreadsLoopApp");
VQ_STRING(kThread, "Thread");
VQ_STRING(kSleeper, "Sleeper");
VQ_STRING(kNapper, "Napper");
VQ_STRING(kKillable, "Killable");

static struct Object* gSleeper;
static struct Object* gLongSleeper;
static int gSleepFor, gElapsed = -1, gActions, gActionsAtStart, gStep;

static void Say(const char* what) {
  printf("%s\n", what);
  fflush(0);
}

static void Sleep(struct Object* self) {
  int start = KitNow();
  ThreadSleep(self, gSleepFor, 0);
  gElapsed = KitNow() - start;
}

/* DoEvents and SleepCurrentThread on a thread other than the main one sleep it. */
static void Nap(struct Object* self) {
  int start = KitNow();
  RuntimeDoEvents(KitApp(), 200);
  AppSleepCurrentThread(KitApp(), 100);
  gElapsed = KitNow() - start;
}

static struct Object* Start(stringStorage* name, void* run) {
  struct Object* t = KitNew(KitSubclass(VQ_STR(kThread), name, run));
  threadRun(t);
  return t;
}

static void OnAction(struct Object* timer) {
  ++gActions;
  switch (gStep) {
    case 0:
      gSleepFor = 1000;
      gActionsAtStart = gActions;
      gSleeper = Start(VQ_STR(kSleeper), Sleep);
      Say("a thread sleeps for 1000 ms");
      gStep = 1;
      break;
    case 1:
      if (gElapsed < 0) break;
      printf("  it woke after 1000 ms or more: %s\n", gElapsed >= 950 && gElapsed < 5000 ? "yes" : "no");
      /* At a 50 ms period about 20 Actions fit into 1000 ms; asking for 10 leaves room for a slow
         machine. */
      printf("  the Timer fired meanwhile: %s\n", gActions - gActionsAtStart >= 10 ? "yes" : "no");
      RuntimeUnlockObject(gSleeper);
      gSleepFor = 100000;
      /* Cleared before the thread starts; the old value of about 1000 would make step 3 take the
         last sleep for this one. */
      gElapsed = -1;
      gSleeper = Start(VQ_STR(kSleeper), Sleep);
      Say("a thread sleeps for 100 s");
      gStep = 2;
      break;
    case 2:
      Say("  Resume");
      ThreadResume(gSleeper);
      gStep = 3;
      break;
    case 3:
      if (gElapsed < 0) break;
      printf("  it woke at once: %s\n", gElapsed < 2000 ? "yes" : "no");
      RuntimeUnlockObject(gSleeper);
      gElapsed = -1;
      gSleeper = Start(VQ_STR(kNapper), Nap);
      Say("a thread calls DoEvents(200) and SleepCurrentThread(100)");
      gStep = 4;
      break;
    case 4:
      if (gElapsed < 0) break;
      /* 200 + 100 = 300 ms, less 20 of slack. Neither call could reach 280 alone by sleeping for
         its own time. */
      printf("  they slept it for 300 ms or more: %s\n", gElapsed >= 280 && gElapsed < 5000 ? "yes" : "no");
      RuntimeUnlockObject(gSleeper);
      gLongSleeper = Start(VQ_STR(kKillable), SleepLong);
      Say("Quit with a thread asleep");
      /* Moved on before Quit, so an Action that still fires while the application closes matches
         no case. */
      gStep = 5;
      VQ_ApplicationQuit(KitApp());
      break;
  }
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  KitRunWithTimer(VQ_STR(kLoopApp), 50, OnAction);
  printf("RuntimeRun returned; the last thread's State: %d\n", ThreadGetState(gLongSleeper, 0));
  RuntimeUnlockObject(gLongSleeper);
  return RuntimeExit();
}
