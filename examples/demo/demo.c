/* The demo application: starts as every compiled application does and shows
   what the host offers so far: strings, resources, classes and objects, the
   application's events, exceptions raised by the runtime and caught in
   compiled code, and a Timer firing in the main loop until it quits. */
#include "vqruntime.h"


extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void timerModeSetter(struct Object* timer, int parameter, int value);
extern void timerPeriodSetter(struct Object* timer, int parameter, int value);
extern void VQ_ApplicationQuit(struct Object* app);

/* From demo.S: casts the object to the class and answers the name of the class
   of the exception it caught, or nil when the cast succeeded. */
extern stringStorage* TryCast(struct Object* o, struct Class* cls);

VQ_STRING(kHello, "Hello from an application image, ");
VQ_STRING(kHost, "bound to its host by name.");
VQ_STRING(kApplication, "Application");
VQ_STRING(kDemoApp, "DemoApp");
VQ_STRING(kShape, "Shape");
VQ_STRING(kCircle, "Circle");
VQ_STRING(kTimer, "Timer");
VQ_STRING(kTicker, "Ticker");

static struct Object* gApplication;
static struct Object* gTicker;
static int gTicks;

/* The Timer's Action: three ticks 200 ms apart, then Quit. */
static void OnTick(struct Object* timer) {
  ++gTicks;
  printf("Tick %d from a Timer of 200 ms in the main loop.\n", gTicks);
  fflush(0);
  if (gTicks == 3) VQ_ApplicationQuit(gApplication);
}

static void OnOpen(struct Object* app) {
  printf("The application opened (class %s).\n", VQ_TEXT(app->cls->name));
  gApplication = app;
  /* No window will open: without this the application would quit at once. */
  AppAutoCloseSetter(app, 0, 0);
  struct Class* ticker = VQSubclass(RuntimeLookupClass(VQ_STR(kTimer)), VQ_STR(kTicker));
  ticker->events[0].vector = OnTick;
  gTicker = RuntimeNewObject(ticker);
  timerPeriodSetter(gTicker, 0, 200);
  timerModeSetter(gTicker, 0, 2);
}
static void OnNewDocument(struct Object* app) { printf("No documents given: a new one.\n"); }
static void OnClose(struct Object* app) { printf("The application closes.\n"); }


VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();

  stringStorage* greeting = RuntimeAddString(VQ_STR(kHello), VQ_STR(kHost));
  printf("%s\n", StringToCString(greeting));
  RuntimeUnlockString(greeting);

  stringStorage* text = RuntimeGetTextFileFromResourceManager(128);
  printf("Resource TEXT 128: %s\n", StringToCString(text));
  RuntimeUnlockString(text);

  struct Class* shape = VQSubclass(0, VQ_STR(kShape));
  struct Class* circle = VQSubclass(shape, VQ_STR(kCircle));
  struct Object* o = RuntimeNewObject(shape);
  stringStorage* caught = TryCast(o, circle);
  printf("Casting a Shape to a Circle raised %s, caught in compiled code.\n", StringToCString(caught));
  RuntimeUnlockString(caught);
  RuntimeUnlockObject(o);

  struct Class* app = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kDemoApp));
  app->events[0].vector = OnOpen;
  app->events[1].vector = OnClose;
  app->events[3].vector = OnNewDocument;
  struct Object* application = RuntimeNewObject(app);
  RuntimeRegisterAppObject(application);
  RuntimeUnlockObject(application);
  RuntimeRun();
  RuntimeUnlockObject(gTicker);
  return RuntimeExit();
}
