/* The demo application: starts as every compiled application does and shows
   what the host offers so far. */
#include "vqimage.h"

extern void RuntimeInit(void);
extern void RuntimeInitExternalClasses(void);
extern void RuntimeRegisterAppObject(void* app);
extern int RuntimeRun(void);
extern int RuntimeExit(void);
extern stringStorage* RuntimeAddString(stringStorage* a, stringStorage* b);
extern void RuntimeUnlockString(stringStorage* s);
extern const char* StringToCString(stringStorage* s);
extern stringStorage* RuntimeGetTextFileFromResourceManager(int id);
extern int printf(const char* format, ...);

VQ_STRING(kHello, "Hello from an application image, ");
VQ_STRING(kHost, "bound to its host by name.");

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();

  stringStorage* greeting = RuntimeAddString(VQ_STR(kHello), VQ_STR(kHost));
  printf("%s\n", StringToCString(greeting));
  RuntimeUnlockString(greeting);

  stringStorage* text = RuntimeGetTextFileFromResourceManager(128);
  printf("Resource TEXT 128: %s\n", StringToCString(text));
  RuntimeUnlockString(text);

  RuntimeRegisterAppObject(0);
  RuntimeRun();
  return RuntimeExit();
}
