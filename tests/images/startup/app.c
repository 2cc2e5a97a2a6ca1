/* An application that reports the start-up and shutdown events it receives. Built
   twice: with an OpenDocument handler, and without one (NO_OPEN_DOCUMENT). With
   the environment variable STARTUP_WAIT set, its Open handler waits for a signal. */
#include "vqimage.h"

struct Event { void* vector; stringStorage* name; };
struct Class {
  struct Class* super;
  stringStorage* name;
  struct Class* next;
  int instanceSize;
  int isAnInterface;
  void (*initializer)(void*);
  void (*lastRelease)(void*);
  void (*destructor)(void*);
  int methodCount;
  void* methods;
  int eventCount;
  struct Event* events;
  int namedMethodCount;
  void* namedMethods;
  int propertyCount;
  void* properties;
  int interfaceCount;
};

extern void RuntimeInit(void);
extern void RuntimeInitExternalClasses(void);
extern struct Class* RuntimeLookupClass(stringStorage* name);
extern struct Class* RuntimeNewClass(struct Class* super, int methods, int interfaces, int events, int named,
                                     int properties);
extern void* RuntimeNewObject(struct Class* cls);
extern void RuntimeRegisterAppObject(void* app);
extern void RuntimeUnlockObject(void* o);
extern int RuntimeRun(void);
extern int RuntimeExit(void);
extern stringStorage* fileAbsolutePathGetter(void* item, int parameter);
extern const char* StringToCString(stringStorage* s);
extern void RuntimeUnlockString(stringStorage* s);
extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern char* getenv(const char* name);
extern int pause(void);

VQ_STRING(kApplication, "Application");
VQ_STRING(kMyApp, "MyApp");

enum { kOpen, kClose, kEnableMenuItems, kNewDocument, kOpenDocument, kHandleAppleEvent, kActivate, kDeactivate,
       kUnhandledException, kCancelClose };

static void Say(const char* what) {
  printf("%s\n", what);
  fflush(0);
}

static void OnOpen(void* app) {
  Say("Open");
  if (getenv("STARTUP_WAIT")) {
    Say("waiting");
    for (;;) pause();
  }
}
static void OnNewDocument(void* app) { Say("NewDocument"); }
static void OnOpenDocument(void* app, void* item) {
  stringStorage* path = fileAbsolutePathGetter(item, 0);
  printf("OpenDocument %s\n", StringToCString(path));
  fflush(0);
  RuntimeUnlockString(path);
}
static char OnCancelClose(void* app) {
  Say(getenv("STARTUP_REFUSE") ? "CancelClose: refused" : "CancelClose");
  return getenv("STARTUP_REFUSE") != 0;
}
static void OnClose(void* app) { Say("Close"); }
static void Released(void* app) { Say("application released"); }

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* base = RuntimeLookupClass(VQ_STR(kApplication));
  struct Class* mine = RuntimeNewClass(base, base->methodCount, base->interfaceCount, base->eventCount,
                                       base->namedMethodCount, base->propertyCount);
  mine->name = VQ_STR(kMyApp);
  mine->instanceSize = base->instanceSize + 4;
  mine->destructor = Released;
  mine->events[kOpen].vector = OnOpen;
  mine->events[kNewDocument].vector = OnNewDocument;
#ifndef NO_OPEN_DOCUMENT
  mine->events[kOpenDocument].vector = OnOpenDocument;
#endif
  mine->events[kCancelClose].vector = OnCancelClose;
  mine->events[kClose].vector = OnClose;

  void* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  Say("RuntimeRun returned");
  return RuntimeExit();
}
