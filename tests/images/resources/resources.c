/* An application that fetches its resources by type and id and reads its
   version record through the application object. A cursor becomes a
   MouseCursor object holding its native cursor at byte 28; pictures and sounds
   need classes of layers above the run time; until those exist, the fetches
   answer nil, as they do for a malformed cursor and for ids that are not there. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern struct Object* RuntimeGetBitmapFromResourceManager(int id);
extern struct Object* RuntimeGetCursorFromResourceManager(int id);
extern struct Object* RuntimeGetSoundFromResourceManager(int id);
extern int AppIntegerVersionStuffGetter(struct Object* app, int index);
extern stringStorage* AppStringVersionStuffGetter(struct Object* app, int index);

/* Images relocate only code, so the names come from code rather than a table in data. */
static const char* IntegerName(int i) {
  switch (i) {
    case 0: return "MajorVersion";
    case 1: return "MinorVersion";
    case 2: return "BugVersion";
    case 3: return "StageCode";
    case 4: return "NonReleaseVersion";
    default: return "RegionCode";
  }
}
static const char* StringName(int i) { return i == 0 ? "ShortVersion" : i == 1 ? "LongVersion" : "PackageInfo"; }

static void Text(int id) {
  stringStorage* text = RuntimeGetTextFileFromResourceManager(id);
  printf("TEXT %d: %s\n", id, text ? StringToCString(text) : "nil");
  RuntimeUnlockString(text);
}

static void Object(const char* type, int id, struct Object* o) {
  printf("%s %d: %s", type, id, o ? StringToCString(o->cls->name) : "nil");
  if (o && o->cls->instanceSize == 32) printf(" with%s a native cursor", *(void**)((char*)o + 28) ? "" : "out");
  printf("\n");
  RuntimeUnlockObject(o);
}

static void OnOpen(struct Object* app) {
  Text(128);
  Text(-1);
  Text(129);
  Object("BMP", 128, RuntimeGetBitmapFromResourceManager(128));
  Object("CURS", 128, RuntimeGetCursorFromResourceManager(128));
  Object("CURS (short)", 129, RuntimeGetCursorFromResourceManager(129));
  Object("WAVE", 128, RuntimeGetSoundFromResourceManager(128));
  for (int i = 0; i < 6; ++i) printf("%s %d\n", IntegerName(i), AppIntegerVersionStuffGetter(app, i));
  for (int i = 0; i < 3; ++i) {
    stringStorage* s = AppStringVersionStuffGetter(app, i);
    printf("%s \"%s\"\n", StringName(i), s ? StringToCString(s) : "");
    RuntimeUnlockString(s);
  }
  printf("index 6: %d\n", AppIntegerVersionStuffGetter(app, 6));
}

VQ_STRING(kApplication, "Application");
VQ_STRING(kResourceApp, "ResourceApp");

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* mine = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kResourceApp));
  mine->events[0].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  return RuntimeExit();
}
