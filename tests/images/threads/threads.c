/* Language threads under the scheduler: the priority ratio, sleeping and
   resuming, early wake, killing, exceptions that escape a thread, stack
   overflow in a 64 KB thread, and the errors of Run and StackSize. */
#include "threadkit.h"

/* Runs the scheduling cases one after another on the main thread and prints what it saw as text.
   The cases that need a thread make a Thread subclass, start it, and give it turns by yielding or
   joining. Results travel through static fields, so gSleepFor and gWakeEarly have to be set before
   Start, and gElapsed is read after the join. The application is registered for its
   UnhandledException handler, but the main loop is not run. */
extern void RuntimeRaiseException(struct Object* e);
extern void ApplicationQuit(struct Object* app, int raiseEnd);

extern void SleepLong(struct Object* thread);
extern int Recurse(int depth);
extern int gDepth;

VQ_STRING(kThread, "Thread");
VQ_STRING(kApplication, "Application");
VQ_STRING(kRuntimeException, "RuntimeException");
VQ_STRING(kLooper, "Looper");
VQ_STRING(kSleeper, "Sleeper");
VQ_STRING(kKillable, "Killable");
VQ_STRING(kRaiser, "Raiser");
VQ_STRING(kDeep, "Deep");
VQ_STRING(kBusy, "Busy");
VQ_STRING(kTestApp, "TestApp");
VQ_STRING(kAlpha, "AlphaException");

/* The position of UnhandledException among Application's events; it has to agree with the
   runtime's order. */
enum { kUnhandledException = 8 };

/* The two loopers write 10 + 20 = 30 letters, so the main thread's marks and the closing zero have
   to fit in the other 226 bytes. */
static char gTrace[256];
static int gTraceLength;
static int gSleepFor;
static int gElapsed;
static int gWakeEarly;
static int gOthersRuns;
static int gRunsSeenAtWake;
static int gStopOthers;
static struct Class* gAlpha;
static struct Object* gLooperA;

/* Appends its letter on each of its turns. */
static void Loop(struct Object* self) {
  /* Priority 5 writes 10 letters and priority 10 writes 20, so at one turn per point of priority
     both need two rounds and end together. */
  char letter = ((struct Thread*)self)->priority == 5 ? 'A' : 'B';
  for (int i = 0; i < (letter == 'A' ? 10 : 20); ++i) {
    gTrace[gTraceLength++] = letter;
    YieldToNextThread();
  }
}

static void Sleep(struct Object* self) {
  int start = KitNow();
  /* Tells a sleep that has not come back from 0, which means the other thread had no turn
     meanwhile. */
  gRunsSeenAtWake = -1;
  int before = gOthersRuns;
  ThreadSleep(self, gSleepFor, gWakeEarly);
  gElapsed = KitNow() - start;
  gRunsSeenAtWake = gOthersRuns - before;
}

/* An awake thread that keeps yielding until told to stop. */
static void Busy(struct Object* self) {
  while (!gStopOthers) {
    ++gOthersRuns;
    YieldToNextThread();
  }
}

static void Raise(struct Object* self) {
  struct Object* e = RuntimeNewObject(gAlpha);
  RuntimeRaiseException(e);
  RuntimeUnlockObject(e);
}

static void Deep(struct Object* self) {
  printf("  StackSize %d\n", ThreadGetStackSize(self, 0));
  Guard(Recurse, 0);
  KitPrintCaught("  caught");
  /* At most 64 frames of 1 KB fit in 64 KB, and other frames take some of that, so the depth must
     stay below 64; more than 30 shows that about half the stack was usable. */
  printf("  frames of 1 KB before the limit: %s\n", gDepth > 30 && gDepth < 64 ? "between 30 and 64" : "wrong");
}

static char OnUnhandled(struct Object* app, struct Object* e) {
  printf("  UnhandledException: %s\n", VQ_TEXT(e->cls->name));
  /* Reports the exception as handled, so that the run can go on to the next case. */
  return 1;
}

/* A priority of 0 keeps the default. The priority is set before Run so that it holds from the
   first turn. The caller owns the returned reference. */
static struct Object* Start(struct Class* cls, int priority) {
  struct Object* t = KitNew(cls);
  if (priority) ThreadSetPriority(t, 0, priority);
  threadRun(t);
  return t;
}

static struct Object* gApp;
/* Guard passes a single argument, so this supplies the second. The quit is expected to leave by an
   exception, and catching it lets ImageMain still print the threads' States. */
static void Quit(struct Object* app) { ApplicationQuit(app, 1); }

static void RunThreadTwice(struct Object* t) { threadRun(t); }
static void ResizeRunningThread(struct Object* t) { ThreadSetStackSize(t, 0, 1 << 20); }

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  gAlpha = VQSubclass(RuntimeLookupClass(VQ_STR(kRuntimeException)), VQ_STR(kAlpha));
  struct Class* app = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kTestApp));
  app->events[kUnhandledException].vector = OnUnhandled;
  struct Object* appObject = RuntimeNewObject(app);
  RuntimeRegisterAppObject(appObject);
  RuntimeUnlockObject(appObject);
  gApp = appObject;

  printf("priorities 5 and 10, each yielding on every turn:\n");
  struct Class* looper = KitSubclass(VQ_STR(kThread), VQ_STR(kLooper), Loop);
  gLooperA = Start(looper, 5);
  struct Object* b = Start(looper, 10);
  /* The main thread's turns show as "m": a round gives each thread as many turns as its priority. */
  while (ThreadGetState(gLooperA, 0) != 4 || ThreadGetState(b, 0) != 4) {
    gTrace[gTraceLength++] = 'm';
    YieldToNextThread();
  }
  gTrace[gTraceLength] = 0;
  printf("  %s\n", gTrace);
  RuntimeUnlockObject(gLooperA);
  RuntimeUnlockObject(b);

  printf("Sleep(300) while the main thread yields:\n");
  struct Class* sleeper = KitSubclass(VQ_STR(kThread), VQ_STR(kSleeper), Sleep);
  gSleepFor = 300;
  struct Object* s = Start(sleeper, 0);
  /* There is no yield since Start, so this shows whether Run already let the thread get as far as
     its sleep. */
  printf("  State while asleep: %d\n", ThreadGetState(s, 0));
  KitJoin(s);
  /* The lower bound is 20 ms under the 300 asked for, to allow for rounding in the clock and the
     scheduler. */
  printf("  woke after 300 ms or more: %s\n", gElapsed >= 280 && gElapsed < 5000 ? "yes" : "no");
  printf("  State after the end: %d\n", ThreadGetState(s, 0));
  RuntimeUnlockObject(s);

  printf("Resume of a thread sleeping for 100 s:\n");
  gSleepFor = 100000;
  s = Start(sleeper, 0);
  for (int i = 0; i < 3; ++i) YieldToNextThread();
  printf("  still asleep after three yields: %s\n", ThreadGetState(s, 0) == 3 ? "yes" : "no");
  ThreadResume(s);
  KitJoin(s);
  printf("  woke at once: %s\n", gElapsed < 2000 ? "yes" : "no");
  RuntimeUnlockObject(s);

  printf("Sleep with wakeEarly ahead of an awake thread:\n");
  /* Started ahead of the sleeper so that an awake thread is there to compete when the sleep
     begins. */
  struct Object* busy = Start(KitSubclass(VQ_STR(kThread), VQ_STR(kBusy), Busy), 0);
  gSleepFor = 100000;
  gWakeEarly = 1;
  s = Start(sleeper, 0);
  KitJoin(s);
  printf("  woke before the awake thread ran again: %s\n", gRunsSeenAtWake == 0 ? "yes" : "no");
  printf("  woke early: %s\n", gElapsed < 2000 ? "yes" : "no");
  /* Busy loops until it sees this flag; joining it first would not return. */
  gStopOthers = 1;
  KitJoin(busy);
  RuntimeUnlockObject(busy);
  RuntimeUnlockObject(s);

  printf("Kill of a sleeping thread:\n");
  struct Object* k = Start(KitSubclass(VQ_STR(kThread), VQ_STR(kKillable), SleepLong), 0);
  printf("  State before: %d\n", ThreadGetState(k, 0));
  ThreadKill(k);
  printf("  State after: %d\n", ThreadGetState(k, 0));
  printf("Run again after the kill:\n");
  /* The same object runs a second time, so Kill has to leave it fit for another Run. */
  threadRun(k);
  printf("  State: %d\n", ThreadGetState(k, 0));
  printf("  Run on a running thread: %d\n", Guard(RunThreadTwice, k));
  KitPrintCaught("  caught");
  printf("  StackSize on a running thread: %d\n", Guard(ResizeRunningThread, k));
  KitPrintCaught("  caught");
  ThreadKill(k);
  RuntimeUnlockObject(k);

  printf("An exception that escapes a thread:\n");
  struct Object* r = Start(KitSubclass(VQ_STR(kThread), VQ_STR(kRaiser), Raise), 0);
  KitJoin(r);
  printf("  State: %d\n", ThreadGetState(r, 0));
  RuntimeUnlockObject(r);

  printf("Unbounded recursion in a thread of the default stack size:\n");
  struct Object* d = Start(KitSubclass(VQ_STR(kThread), VQ_STR(kDeep), Deep), 0);
  KitJoin(d);
  RuntimeUnlockObject(d);

  printf("CurrentThread on the main thread: %s\n", VORNGetCurrentThread() ? "an object" : "nil");

  printf("Quit with two sleeping threads:\n");
  /* These threads are not joined, since Quit has to end them. Their references are kept until the
     States are printed. */
  struct Class* killable = KitSubclass(VQ_STR(kThread), VQ_STR(kKillable), SleepLong);
  struct Object* first = Start(killable, 0);
  struct Object* second = Start(killable, 0);
  printf("  Quit: %d\n", Guard(Quit, gApp));
  KitPrintCaught("  caught");
  printf("  States: %d %d\n", ThreadGetState(first, 0), ThreadGetState(second, 0));
  RuntimeUnlockObject(first);
  RuntimeUnlockObject(second);
  printf("done\n");
  return 0;
}
