/* An application carrying the callbacks plug-in
   (tests/plugins/libraries/callbacks_plugin.c). It binds the plug-in's two
   global methods by their entry names as compiled code does, lets the plug-in
   print its string and state tables, then hands it an object of the
   application's own class Meter (a property Width and a method Count) to read
   by name and reflect on, and quits. */
#include "vqruntime.h"

extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void VQ_ApplicationQuit(struct Object* app);
typedef void (*Code)(void);
extern Code* RuntimeAllocatePluginEntrypointsTable(int count);
extern Code RuntimeLookupPluginEntrypoint(stringStorage* name);
extern struct Class* RuntimeRegisterClass(struct Class* cls);

VQ_STRING(kApplication, "Application");
VQ_STRING(kCallbacksApp, "CallbacksApp");
VQ_STRING(kMeter, "Meter");
VQ_STRING(kWidth, "Width%i4%");
VQ_STRING(kCount, "Meter.Count%i4%o<Meter>");
VQ_STRING(kPrintValues, "CallbacksPrintValues()");
VQ_STRING(kPrintMembers, "CallbacksPrintMembers(o As Object)");

struct Property { stringStorage* name; int parameter; void* getter; void* setter; };

static int Count(struct Object* self) { (void)self; return 12; }

static void OnOpen(struct Object* app) {
  AppAutoCloseSetter(app, 0, 0);
  Code* codes = RuntimeAllocatePluginEntrypointsTable(2);
  codes[0] = RuntimeLookupPluginEntrypoint(VQ_STR(kPrintValues));
  codes[1] = RuntimeLookupPluginEntrypoint(VQ_STR(kPrintMembers));
  codes[0]();

  struct Class* meter = RuntimeNewClass(0, 1, 0, 0, 0, 1);
  meter->name = VQ_STR(kMeter);
  meter->instanceSize = 28;
  meter->methods[0].code = (void*)Count;
  meter->methods[0].signature = VQ_STR(kCount);
  struct Property* width = (struct Property*)meter->properties;
  width->name = VQ_STR(kWidth);
  width->parameter = 24;
  width->getter = (void*)1;
  width->setter = (void*)1;
  RuntimeRegisterClass(meter);
  struct Object* o = RuntimeNewObject(meter);
  ((void (*)(struct Object*))codes[1])(o);
  RuntimeUnlockObject(o);
  VQ_ApplicationQuit(app);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* mine = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kCallbacksApp));
  mine->events[0].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeRun();
  RuntimeUnlockObject(app);
  return RuntimeExit();
}
