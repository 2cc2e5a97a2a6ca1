/* The demo application: starts as every compiled application does and shows
   what the host offers so far: strings, resources, classes and objects, the
   application's events, and exceptions raised by the runtime and caught in
   compiled code. */
#include "vqruntime.h"


extern int printf(const char* format, ...);

/* From demo.S: casts the object to the class and answers the name of the class
   of the exception it caught, or nil when the cast succeeded. */
extern stringStorage* TryCast(struct Object* o, struct Class* cls);

VQ_STRING(kHello, "Hello from an application image, ");
VQ_STRING(kHost, "bound to its host by name.");
VQ_STRING(kApplication, "Application");
VQ_STRING(kDemoApp, "DemoApp");
VQ_STRING(kShape, "Shape");
VQ_STRING(kCircle, "Circle");

static void OnOpen(struct Object* app) { printf("The application opened (class %s).\n", VQ_TEXT(app->cls->name)); }
static void OnNewDocument(struct Object* app) { printf("No documents given: a new one.\n"); }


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
  app->events[3].vector = OnNewDocument;
  struct Object* application = RuntimeNewObject(app);
  RuntimeRegisterAppObject(application);
  RuntimeUnlockObject(application);
  RuntimeRun();
  return RuntimeExit();
}
