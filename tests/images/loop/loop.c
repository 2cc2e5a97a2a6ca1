/* An application that runs in the main loop, driven by a Timer. LOOP_MODE picks
   what it shows:
     timer     a multiple Timer of 50 ms counts five Actions, then calls Quit;
     handled   the second Action raises LoopError, which UnhandledException handles;
     unhandled the second Action raises LoopError, which nothing handles;
     pollable  the application polls itself (added twice) until the third Action
               removes it; each Action tells whether a poll came since the last;
     refuse    AutoQuit with no window: CancelClose refuses once, the loop goes
               on (a single Timer makes sure it turns) and the next auto-quit
               goes through. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern char* getenv(const char* name);
extern int strcmp(const char* a, const char* b);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void timerModeSetter(struct Object* timer, int parameter, int value);
extern void timerPeriodSetter(struct Object* timer, int parameter, int value);
extern int intGetter(struct Object* object, int offset);
extern void stringSetter(struct Object* object, int offset, stringStorage* value);
extern void RuntimeRaiseException(struct Object* exception);
extern void VQ_ApplicationQuit(struct Object* app);
extern void ApplicationAddPollableObject(struct Object* app, struct Object* item);
extern void ApplicationRemovePollableObject(struct Object* app, struct Object* item);

VQ_STRING(kApplication, "Application");
VQ_STRING(kLoopApp, "LoopApp");
VQ_STRING(kTimer, "Timer");
VQ_STRING(kTicker, "Ticker");
VQ_STRING(kPollable, "_Pollable");
VQ_STRING(kRuntimeException, "RuntimeException");
VQ_STRING(kLoopError, "LoopError");
VQ_STRING(kMessage, "the second tick failed");

enum { kOpen, kClose, kNewDocument = 3, kUnhandledException = 8, kCancelClose };
enum { kTimerMode = 24 };

static struct Object* gApp;
static struct Object* gTimer;
static struct Class* gLoopError;
static int gActions, gPolls, gPollsAtLastAction, gRefusals;

static int Mode(const char* mode) {
  const char* value = getenv("LOOP_MODE");
  return value && strcmp(value, mode) == 0;
}

static void Say(const char* what) {
  printf("%s\n", what);
  fflush(0);
}

static void OnAction(struct Object* timer) {
  /* In refuse mode the timer only makes sure the loop turns again; whether an
     X event turns it first varies. */
  if (Mode("refuse")) return;
  ++gActions;
  if (Mode("pollable")) {
    /* The first Action may come before the loop's first poll. */
    printf("Action %d: %s\n", gActions, gActions == 1 ? "" : gPolls > gPollsAtLastAction ? "polled" : "not polled");
    gPollsAtLastAction = gPolls;
    if (gActions == 3) ApplicationRemovePollableObject(gApp, gApp);
  } else {
    printf("Action %d (mode %d)\n", gActions, intGetter(timer, kTimerMode));
  }
  fflush(0);
  if (gActions == 2 && (Mode("handled") || Mode("unhandled"))) {
    struct Object* e = RuntimeNewObject(gLoopError);
    *(int*)((char*)e + 24) = 42;
    stringSetter(e, 28, VQ_STR(kMessage));
    RuntimeRaiseException(e);
    return; /* the raise returns; the trampoline takes over when the handler returns */
  }
  if (gActions == 5) {
    VQ_ApplicationQuit(gApp);
    return;
  }
}

static void OnPoll(struct Object* app) { ++gPolls; }

static void OnOpen(struct Object* app) {
  Say("Open");
  gApp = app;
  struct Class* ticker = VQSubclass(RuntimeLookupClass(VQ_STR(kTimer)), VQ_STR(kTicker));
  ticker->events[0].vector = OnAction;
  gTimer = RuntimeNewObject(ticker);
  if (Mode("refuse")) {
    timerPeriodSetter(gTimer, 0, 100);
    timerModeSetter(gTimer, 0, 1);
    return;
  }
  AppAutoCloseSetter(app, 0, 0);
  timerPeriodSetter(gTimer, 0, 50);
  timerModeSetter(gTimer, 0, 2);
  if (Mode("pollable")) {
    ApplicationAddPollableObject(app, app);
    ApplicationAddPollableObject(app, app);
  }
}

static void OnNewDocument(struct Object* app) { Say("NewDocument"); }
static char OnCancelClose(struct Object* app) {
  if (Mode("refuse") && gRefusals++ == 0) {
    Say("CancelClose: refused");
    return 1;
  }
  Say("CancelClose");
  return 0;
}
static void OnClose(struct Object* app) { Say("Close"); }
static char OnUnhandledException(struct Object* app, struct Object* e) {
  printf("UnhandledException %s: %s (%d)\n", VQ_TEXT(e->cls->name), VQ_TEXT(*(stringStorage**)((char*)e + 28)),
         *(int*)((char*)e + 24));
  fflush(0);
  return Mode("handled");
}
static void Released(struct Object* app) { Say("application released"); }

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  gLoopError = VQSubclass(RuntimeLookupClass(VQ_STR(kRuntimeException)), VQ_STR(kLoopError));
  struct Class* base = RuntimeLookupClass(VQ_STR(kApplication));
  struct Class* mine = RuntimeNewClass(base, base->methodCount, 1, base->eventCount, base->namedMethodCount,
                                       base->propertyCount);
  mine->name = VQ_STR(kLoopApp);
  mine->instanceSize = base->instanceSize;
  mine->destructor = Released;
  mine->interfaces[0].interfaceClass = RuntimeLookupClass(VQ_STR(kPollable));
  mine->interfaces[0].methodCount = 1;
  mine->interfaces[0].methods = RuntimeNewVtable(1);
  mine->interfaces[0].methods[0].code = OnPoll;
  mine->events[kOpen].vector = OnOpen;
  mine->events[kNewDocument].vector = OnNewDocument;
  mine->events[kCancelClose].vector = OnCancelClose;
  mine->events[kClose].vector = OnClose;
  mine->events[kUnhandledException].vector = OnUnhandledException;

  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  RuntimeUnlockObject(gTimer);
  Say("RuntimeRun returned");
  return RuntimeExit();
}
