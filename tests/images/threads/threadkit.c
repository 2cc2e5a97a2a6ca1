/* The thread test images' shared helpers. */
#include "threadkit.h"

/* Gives the thread tests a place to keep a caught exception, a millisecond clock, a way to wait
   for a thread, and an application driven by a Timer. KitRunWithTimer leaves its period and action
   in static fields, and KitOpen picks them up when the application opens, because an event handler
   is passed nothing but the application. KeepCaught stores the exception that KitCaught and
   KitPrintCaught read afterwards. */
extern int clock_gettime(int clock, int* ts);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void timerModeSetter(struct Object* timer, int parameter, int value);
extern void timerPeriodSetter(struct Object* timer, int parameter, int value);

VQ_STRING(kKitApplication, "Application");
VQ_STRING(kKitTimer, "Timer");
VQ_STRING(kKitTicker, "Ticker");

static struct Object* gCaught;

void KeepCaught(struct Object* e) {
  /* gCaught takes over the new reference without a further lock and gives up the one it held;
     before the first catch it is null. */
  RuntimeUnlockObject(gCaught);
  gCaught = e;
}

struct Exception* KitCaught(void) { return (struct Exception*)gCaught; }

void KitPrintCaught(const char* what) {
  struct Exception* e = KitCaught();
  if (!e) {
    printf("%s: nothing caught\n", what);
    return;
  }
  printf("%s: %s (%d)%s%s\n", what, VQ_TEXT(e->header.cls->name), e->errorNumber, e->message ? ": " : "",
         e->message ? StringToCString(e->message) : "");
}

struct Class* KitSubclass(stringStorage* super, stringStorage* name, void* run) {
  struct Class* c = VQSubclass(RuntimeLookupClass(super), name);
  /* Slot 0 is the handler a Thread runs and a Timer fires. A null run leaves the inherited one in
     place. */
  if (run) c->events[0].vector = run;
  return c;
}

struct Object* KitNew(struct Class* cls) { return RuntimeNewObject(cls); }

int KitNow(void) {
  int ts[2];
  clock_gettime(1, ts);
  /* Nanoseconds are cut down to whole milliseconds: 2 s and 345678901 ns give 2345. */
  return ts[0] * 1000 + ts[1] / 1000000;
}

void KitJoin(struct Object* thread) {
  while (ThreadGetState(thread, 0) != 4) YieldToNextThread();
}

/* Shared by the Run handlers of threadkit.S. */
struct Object* gShared;
stringStorage* gDialogText;
int gDepth;
void SleptToTheEnd(void) { printf("  the wait ended normally\n"); }
void Unwound(void) { printf("  unwound\n"); }

enum { kKitOpen, kKitClose };
static struct Object* gKitApp;
static struct Object* gKitTimer;
static int gKitPeriod;
static void (*gKitAction)(struct Object* timer);

struct Object* KitApp(void) { return gKitApp; }

static void KitOpen(struct Object* app) {
  gKitApp = app;
  AppAutoCloseSetter(app, 0, 0);
  struct Class* ticker = VQSubclass(RuntimeLookupClass(VQ_STR(kKitTimer)), VQ_STR(kKitTicker));
  ticker->events[0].vector = gKitAction;
  gKitTimer = RuntimeNewObject(ticker);
  timerPeriodSetter(gKitTimer, 0, gKitPeriod);
  /* Set after the period, so the Timer starts repeating with gKitPeriod already in place. */
  timerModeSetter(gKitTimer, 0, 2);
}

static void KitClose(struct Object* app) {
  printf("Close\n");
  fflush(0);
}

void KitRunWithTimer(stringStorage* appName, int period, void (*action)(struct Object* timer)) {
  gKitPeriod = period;
  gKitAction = action;
  struct Class* mine = VQSubclass(RuntimeLookupClass(VQ_STR(kKitApplication)), appName);
  mine->events[kKitOpen].vector = KitOpen;
  mine->events[kKitClose].vector = KitClose;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  RuntimeUnlockObject(gKitTimer);
}
