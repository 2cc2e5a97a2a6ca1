/* An application carrying two plug-ins (tests/plugins/libraries/registry_first.c,
   built without its faults, and registry_later.c) with a text resource between them. It binds entry names
   as compiled code does, calls what the plug-ins registered, creates an
   instance of a plug-in class whose super class the later plug-in registered,
   and watches the first plug-in's background task stop after its third run.
   Then it prints "waiting" and quits once the file PLUGIN_QUIT_FILE names
   exists (or when a quit signal arrives). */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern char* getenv(const char* name);
extern int access(const char* path, int mode);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void VQ_ApplicationQuit(struct Object* app);
extern int intGetter(struct Object* object, int offset);
typedef void (*Code)(void);
extern Code* RuntimeAllocatePluginEntrypointsTable(int count);
extern Code RuntimeLookupPluginEntrypoint(stringStorage* name);
extern int PluginRegisterBackgroundTask(void (*callback)(void*), int period, void* data);
extern void PluginUnregisterBackgroundTask(int id);

VQ_STRING(kApplication, "Application");
VQ_STRING(kPluginApp, "PluginApp");
VQ_STRING(kPlugB, "PlugB");
VQ_STRING(kIPlug, "IPlug");
VQ_STRING(kGlobal, "PlugGlobal(x As Integer) As Integer");
VQ_STRING(kAdd, "plugmodule.add(A As Integer, B As Integer) AS INTEGER");
VQ_STRING(kTwice, "PlugB.Twice(x As Integer) As Integer");
VQ_STRING(kScale, "PlugC.Scale(x As Integer) As Integer");
VQ_STRING(kTaskRuns, "PlugTaskRuns() As Integer");
VQ_STRING(kPlaceholder, "_");

static struct Object* gApp;
static Code* gCodes;
static int gWatcher;
static int gWatches;

static void Say(const char* what) {
  printf("%s\n", what);
  fflush(0);
}

static void Watch(void* data) {
  (void)data;
  int runs = ((int (*)(void))gCodes[4])();
  if (runs < 3) return;
  /* The task unregistered itself (twice) at its third run: it runs no more. */
  if (++gWatches == 20) {
    printf("plug-in task runs: %d\n", runs);
    Say("waiting");
  }
  const char* quit = getenv("PLUGIN_QUIT_FILE");
  if (gWatches > 20 && quit && access(quit, 0) == 0) {
    PluginUnregisterBackgroundTask(gWatcher);
    VQ_ApplicationQuit(gApp);
  }
}

static void OnOpen(struct Object* app) {
  AppAutoCloseSetter(app, 0, 0);
  gCodes = RuntimeAllocatePluginEntrypointsTable(6);
  gCodes[0] = RuntimeLookupPluginEntrypoint(VQ_STR(kGlobal));
  gCodes[1] = RuntimeLookupPluginEntrypoint(VQ_STR(kAdd));
  gCodes[2] = RuntimeLookupPluginEntrypoint(VQ_STR(kTwice));
  gCodes[3] = RuntimeLookupPluginEntrypoint(VQ_STR(kScale));
  gCodes[4] = RuntimeLookupPluginEntrypoint(VQ_STR(kTaskRuns));
  gCodes[5] = RuntimeLookupPluginEntrypoint(VQ_STR(kPlaceholder));
  printf("global method: %d\n", ((int (*)(int))gCodes[0])(3));
  printf("module method: %d\n", ((int (*)(int, int))gCodes[1])(2, 5));
  printf("shared method: %d\n", ((int (*)(int))gCodes[3])(4));
  printf("placeholder: %s\n", gCodes[5] ? "bound" : "nil");

  struct Class* b = RuntimeLookupClass(VQ_STR(kPlugB));
  printf("%s extends %s, %d bytes\n", StringToCString(b->name), StringToCString(b->super->name), b->instanceSize);
  struct Object* o = RuntimeNewObject(b);
  printf("constructor stored %d\n", intGetter(o, 24));
  printf("method: %d\n", ((int (*)(struct Object*, int))gCodes[2])(o, 21));
  struct Method* vtable = RuntimeLookupInterfaceVtable(o, RuntimeLookupClass(VQ_STR(kIPlug)));
  printf("through IPlug: %d\n", vtable ? ((int (*)(struct Object*, int))vtable[0].code)(o, 8) : -1);
  RuntimeUnlockObject(o);
  fflush(0);
  gWatcher = PluginRegisterBackgroundTask(Watch, 1, 0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* mine = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kPluginApp));
  mine->events[0].vector = OnOpen;
  gApp = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(gApp);
  RuntimeRun();
  RuntimeUnlockObject(gApp);
  Say("done");
  return RuntimeExit();
}
