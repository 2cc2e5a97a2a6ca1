/* The demo application: starts as every compiled application does, shows the
   run time (basics.c), then opens its window and, paced by a Timer so that a
   person can watch, drives the window's controls (window.c), uses the
   built-in database (database.c) and makes a TCP round trip (sockets.c). After
   about three seconds it closes the window, and with its last window closed
   the application quits; a person closing it sooner quits it too. */
#include "demo.h"

VQ_STRING(kApplication, "Application");
VQ_STRING(kDemoApp, "DemoApp");
VQ_STRING(kTimer, "Timer");
VQ_STRING(kPacer, "Pacer");

/* The window closes at the last tick, or later once the round trip is back;
   one that never comes back is given up after about ten seconds. */
enum { kTickMilliseconds = 400, kLastTick = 7, kGiveUpTick = 25, kTimerModeMultiple = 2 };

static struct Object* gPacer;
static int gTicks;

/* One step a tick, then the close. */
static void OnTick(struct Object* timer) {
  int tick = gTicks++;
  if (tick < 4) {
    DriveControls(tick);
  } else if (tick == 4) {
    ShowDatabase();
  } else if (tick == 5) {
    StartRoundTrip();
  } else if (tick >= kLastTick && (RoundTripDone() || tick == kGiveUpTick)) {
    if (!RoundTripDone()) printf("The TCP round trip did not come back.\n");
    CloseDemoWindow();
  }
}

static void OnOpen(struct Object* app) {
  printf("The application opened (class %s).\n", StringToCString(app->cls->name));
  fflush(0);
  struct Class* pacer = VQSubclass(RuntimeLookupClass(VQ_STR(kTimer)), VQ_STR(kPacer));
  Handle(pacer, "Action", OnTick);
  gPacer = RuntimeNewObject(pacer);
  Set(gPacer, "Period", NUMBER(kTickMilliseconds));
  Set(gPacer, "Mode", NUMBER(kTimerModeMultiple));
  OpenDemoWindow();
}

static void OnClose(struct Object* app) {
  printf("The application closes.\n");
  fflush(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  ShowBasics();

  struct Class* app = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kDemoApp));
  Handle(app, "Open", OnOpen);
  Handle(app, "Close", OnClose);
  struct Object* application = RuntimeNewObject(app);
  RuntimeRegisterAppObject(application);
  RuntimeUnlockObject(application);
  RuntimeRun();
  ReleaseSockets();
  ReleaseDemoWindow();
  RuntimeUnlockObject(gPacer);
  return RuntimeExit();
}
