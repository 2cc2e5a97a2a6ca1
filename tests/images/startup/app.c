/* An application that reports the start-up and shutdown events it receives. Built
   twice: with an OpenDocument handler, and without one (NO_OPEN_DOCUMENT). With
   the environment variable STARTUP_WAIT set, its Open handler waits for a signal;
   with STARTUP_WAIT_AFTER_RUN, it waits once RuntimeRun has returned. */
#include "vqruntime.h"


extern stringStorage* fileAbsolutePathGetter(struct Object* item, int parameter);
extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern char* getenv(const char* name);
extern int pause(void);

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

static void OnOpen(struct Object* app) {
  Say("Open");
  if (Set("STARTUP_WAIT")) {
    Say("waiting");
    for (;;) pause();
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
  if (Set("STARTUP_WAIT_AFTER_RUN")) {
    Say("waiting");
    for (;;) pause();
  }
  return RuntimeExit();
}
