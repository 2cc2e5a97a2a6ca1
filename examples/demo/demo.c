/* The demo application: starts as every compiled application does and shows
   what the host offers so far: strings, resources, classes and objects, the
   application's events, and exceptions raised by the runtime and caught in
   compiled code. */
#include "vqimage.h"

struct Event { void* vector; stringStorage* name; };
struct Class {
  struct Class* super;
  stringStorage* name;
  struct Class* next;
  int instanceSize;
  int isAnInterface;
  void* callbacks[3];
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
struct Object { void* methods; struct Class* cls; void* events; int refCount; void* newer; void* older; };

extern void RuntimeInit(void);
extern void RuntimeInitExternalClasses(void);
extern struct Class* RuntimeLookupClass(stringStorage* name);
extern struct Class* RuntimeNewClass(struct Class* super, int methods, int interfaces, int events, int named,
                                     int properties);
extern struct Object* RuntimeNewObject(struct Class* cls);
extern void RuntimeUnlockObject(struct Object* o);
extern void RuntimeRegisterAppObject(struct Object* app);
extern int RuntimeRun(void);
extern int RuntimeExit(void);
extern stringStorage* RuntimeAddString(stringStorage* a, stringStorage* b);
extern void RuntimeUnlockString(stringStorage* s);
extern const char* StringToCString(stringStorage* s);
extern stringStorage* RuntimeGetTextFileFromResourceManager(int id);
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

static void OnOpen(struct Object* app) { printf("The application opened (class %s).\n", StringToCString(app->cls->name)); }
static void OnNewDocument(struct Object* app) { printf("No documents given: a new one.\n"); }

static struct Class* Subclass(struct Class* super, stringStorage* name) {
  struct Class* c = RuntimeNewClass(super, super ? super->methodCount : 0, super ? super->interfaceCount : 0,
                                    super ? super->eventCount : 0, super ? super->namedMethodCount : 0,
                                    super ? super->propertyCount : 0);
  c->name = name;
  c->instanceSize = super ? super->instanceSize : 24;
  return c;
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();

  stringStorage* greeting = RuntimeAddString(VQ_STR(kHello), VQ_STR(kHost));
  printf("%s\n", StringToCString(greeting));
  RuntimeUnlockString(greeting);

  stringStorage* text = RuntimeGetTextFileFromResourceManager(128);
  printf("Resource TEXT 128: %s\n", StringToCString(text));
  RuntimeUnlockString(text);

  struct Class* shape = Subclass(0, VQ_STR(kShape));
  struct Class* circle = Subclass(shape, VQ_STR(kCircle));
  struct Object* o = RuntimeNewObject(shape);
  stringStorage* caught = TryCast(o, circle);
  printf("Casting a Shape to a Circle raised %s, caught in compiled code.\n", StringToCString(caught));
  RuntimeUnlockString(caught);
  RuntimeUnlockObject(o);

  struct Class* app = Subclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kDemoApp));
  app->events[0].vector = OnOpen;
  app->events[3].vector = OnNewDocument;
  struct Object* application = RuntimeNewObject(app);
  RuntimeRegisterAppObject(application);
  RuntimeUnlockObject(application);
  RuntimeRun();
  return RuntimeExit();
}
