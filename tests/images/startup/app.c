/* An application that reports the start-up and shutdown events it receives. Built
   twice: with an OpenDocument handler, and without one (NO_OPEN_DOCUMENT). The
   environment variable STARTUP_WAIT says where it waits for a signal: "open" in
   its Open handler (until one arrives), "loop" in the main loop (AutoQuit off),
   "after" once RuntimeRun has returned (until one arrives). */
#include "vqruntime.h"


extern stringStorage* fileAbsolutePathGetter(struct Object* item, int parameter);
extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern char* getenv(const char* name);
extern int pause(void);
extern int strcmp(const char* a, const char* b);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);

VQ_STRING(kApplication, "Application");
VQ_STRING(kMyApp, "MyApp");

enum { kOpen, kClose, kEnableMenuItems, kNewDocument, kOpenDocument, kHandleAppleEvent, kActivate, kDeactivate,
       kUnhandledException, kCancelClose };

static int Set(const char* name) {
  const char* value = getenv(name);
  return value && *value;
}

static void Say(const char* what) {
  printf("%s\n", what);
  fflush(0);
}

static int WaitsIn(const char* place) {
  const char* value = getenv("STARTUP_WAIT");
  return value && strcmp(value, place) == 0;
}

static void OnOpen(struct Object* app) {
  Say("Open");
  if (WaitsIn("open")) {
    Say("waiting");
    pause();
  }
  if (WaitsIn("loop")) {
    AppAutoCloseSetter(app, 0, 0);
    Say("waiting");
  }
}
static void OnNewDocument(struct Object* app) { Say("NewDocument"); }
#ifndef NO_OPEN_DOCUMENT
static void OnOpenDocument(struct Object* app, struct Object* item) {
  stringStorage* path = fileAbsolutePathGetter(item, 0);
  printf("OpenDocument %s\n", StringToCString(path));
  fflush(0);
  RuntimeUnlockString(path);
}
#endif
static char OnCancelClose(struct Object* app) {
  Say(Set("STARTUP_REFUSE") ? "CancelClose: refused" : "CancelClose");
  return Set("STARTUP_REFUSE");
}
static void OnClose(struct Object* app) { Say("Close"); }
static void Released(struct Object* app) { Say("application released"); }

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* base = RuntimeLookupClass(VQ_STR(kApplication));
  struct Class* mine = VQSubclass(base, VQ_STR(kMyApp));
  mine->instanceSize += 4;
  mine->destructor = Released;
  mine->events[kOpen].vector = OnOpen;
  mine->events[kNewDocument].vector = OnNewDocument;
#ifndef NO_OPEN_DOCUMENT
  mine->events[kOpenDocument].vector = OnOpenDocument;
#endif
  mine->events[kCancelClose].vector = OnCancelClose;
  mine->events[kClose].vector = OnClose;

  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  Say("RuntimeRun returned");
  if (WaitsIn("after")) {
    Say("waiting");
    pause();
  }
  return RuntimeExit();
}
