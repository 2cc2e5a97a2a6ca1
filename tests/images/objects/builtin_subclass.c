/* Compiled code over a built-in class that the host defines from its descriptor
   tables: the Timer's property and event tables as compiled code sees them; a
   compiled subclass declaring an event of its own after the built-in's; a
   subclass of that one implementing the built-in Action event at the index its
   class's event table gives it; Mode and Period set through the property table
   by index, as a block of property settings does. The host fires Action through
   the hook its event converter made. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern int strcmp(const char* a, const char* b);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void VQ_ApplicationQuit(struct Object* app);

struct Property { stringStorage* name; int parameter; void* getter; void (*setter)(struct Object*, int, int); };

VQ_STRING(kApplication, "Application");
VQ_STRING(kTestApp, "TickerApp");
VQ_STRING(kTimer, "Timer");
VQ_STRING(kTicker, "Ticker");
VQ_STRING(kFastTicker, "FastTicker");
VQ_STRING(kTicked, "Ticked");

static struct Object* gApp;
static int gActions;

static void OnAction(struct Object* timer) {
  printf("Action %d fired on a %s\n", ++gActions, VQ_TEXT(timer->cls->name));
  fflush(0);
  if (gActions == 2) VQ_ApplicationQuit(gApp);
}

static int IndexOfEvent(struct Class* c, const char* name) {
  for (int i = 0; i < c->eventCount; ++i)
    if (c->events[i].name && strcmp(VQ_TEXT(c->events[i].name), name) == 0) return i;
  return -1;
}

static struct Property* PropertyNamed(struct Class* c, const char* key) {
  struct Property* table = (struct Property*)c->properties;
  for (int i = 0; i < c->propertyCount; ++i)
    if (strcmp(VQ_TEXT(table[i].name), key) == 0) return &table[i];
  return 0;
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* timer = RuntimeLookupClass(VQ_STR(kTimer));
  struct Property* properties = (struct Property*)timer->properties;
  for (int i = 0; i < timer->propertyCount; ++i)
    printf("Timer property %d %s%s\n", i, VQ_TEXT(properties[i].name), properties[i].setter ? "" : " (no setter)");
  for (int i = 0; i < timer->eventCount; ++i) printf("Timer event %d %s\n", i, VQ_TEXT(timer->events[i].name));

  /* Room for every table of the super, its implemented interface (actionSource) included. */
  struct Class* ticker = RuntimeNewClass(timer, timer->methodCount, timer->interfaceCount, timer->eventCount + 1,
                                         timer->namedMethodCount,
                                         timer->propertyCount);
  ticker->name = VQ_STR(kTicker);
  ticker->instanceSize = timer->instanceSize;
  ticker->events[timer->eventCount].name = VQ_STR(kTicked);
  struct Class* fast = VQSubclass(ticker, VQ_STR(kFastTicker));
  int action = IndexOfEvent(fast, "Action");
  printf("FastTicker: Action at %d, Ticked at %d\n", action, IndexOfEvent(fast, "Ticked"));
  fast->events[action].vector = OnAction;

  struct Class* appClass = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kTestApp));
  gApp = RuntimeNewObject(appClass);
  AppAutoCloseSetter(gApp, 0, 0);
  RuntimeRegisterAppObject(gApp);

  struct Object* t = RuntimeNewObject(fast);
  struct Property* period = PropertyNamed(fast, "Period%i4%");
  struct Property* mode = PropertyNamed(fast, "Mode%i4%");
  period->setter(t, period->parameter, 20);
  mode->setter(t, mode->parameter, 2);
  RuntimeRun();
  RuntimeUnlockObject(t);
  RuntimeUnlockObject(gApp);
  printf("RuntimeRun returned\n");
  return RuntimeExit();
}
