/* An application that registers its file types at start-up, as compiled code
   does, and reports the type of each document it is asked to open. */
#include "vqruntime.h"

/* Fills the runtime's table of file types, then installs an application object whose OpenDocument
   handler prints the path and type name of each item it gets. Registration comes before
   RuntimeRun, so the table is complete when documents arrive in the event loop. */
extern stringStorage* fileAbsolutePathGetter(struct Object* item, int parameter);
extern stringStorage* fileTypeGetter(struct Object* item, int parameter);
extern void RuntimeRegisterFileType(stringStorage* name, stringStorage* creator, stringStorage* type,
                                    stringStorage* extensions);
extern void RuntimeDeregisterFileType(stringStorage* name);
extern int printf(const char* format, ...);
extern int fflush(void* stream);

VQ_STRING(kApplication, "Application");
VQ_STRING(kMyApp, "MyApp");
VQ_STRING(kText, "Text");
VQ_STRING(kImage, "Image");
VQ_STRING(kFirst, "First");
VQ_STRING(kSecond, "Second");
VQ_STRING(kFirstLower, "first");
VQ_STRING(kCreator, "ttxt");
VQ_STRING(kTextCode, "TEXT");
VQ_STRING(kPngCode, "PNGf");
VQ_STRING(kAny, "????");
VQ_STRING(kTextExtensions, ".txt;.text");
VQ_STRING(kPngExtensions, ".png");
VQ_STRING(kSharedExtension, ".a");

enum { kOpenDocument = 4 };

/* An item without a type gives null, printed as empty brackets. Flushing after each line lets a
   reader of the output see it while the application is still running. */
static void OnOpenDocument(struct Object* app, struct Object* item) {
  stringStorage* path = fileAbsolutePathGetter(item, 0);
  stringStorage* type = fileTypeGetter(item, 0);
  printf("%s: [%s]\n", StringToCString(path), type ? StringToCString(type) : "");
  fflush(0);
  RuntimeUnlockString(path);
  RuntimeUnlockString(type);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeRegisterFileType(VQ_STR(kText), VQ_STR(kCreator), VQ_STR(kTextCode), VQ_STR(kTextExtensions));
  RuntimeRegisterFileType(VQ_STR(kImage), VQ_STR(kAny), VQ_STR(kPngCode), VQ_STR(kPngExtensions));
  RuntimeRegisterFileType(VQ_STR(kFirst), VQ_STR(kAny), VQ_STR(kAny), VQ_STR(kSharedExtension));
  /* Shares its extension with First, so removing First must leave this entry in place. The removal
     passes "first" in lower case, which relies on names matching regardless of case. */
  RuntimeRegisterFileType(VQ_STR(kSecond), VQ_STR(kAny), VQ_STR(kAny), VQ_STR(kSharedExtension));
  /* Of the two ".a" types the second one remains. */
  RuntimeDeregisterFileType(VQ_STR(kFirstLower));
  RuntimeInitExternalClasses();
  struct Class* mine = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kMyApp));
  /* The handler goes into the subclass's own event table before the object is created and
     registered. */
  mine->events[kOpenDocument].vector = OnOpenDocument;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  return RuntimeExit();
}
