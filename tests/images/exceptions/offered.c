/* Names of the entry table bound to functions of their own or to another's:
   intToVariant (the lower-case name of Int32ToVariant) and
   RuntimeUnhandledException (the compiler's _UnhandledException), which offers
   an exception to the application's UnhandledException and answers its
   verdict; thread ends count as handled and application ends are never
   offered. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern struct Object* intToVariant(int value);
extern int VarType(struct Object* v);
extern int VariantToInt32(struct Object* v);
extern int RuntimeUnhandledException(struct Object* exception);

VQ_STRING(kApplication, "Application");
VQ_STRING(kOfferApp, "OfferApp");
VQ_STRING(kRuntimeException, "RuntimeException");
VQ_STRING(kNilObjectException, "NilObjectException");
VQ_STRING(kEndException, "EndException");
VQ_STRING(kThreadEndException, "ThreadEndException");

enum { kUnhandledException = 8 };

/* Handles only NilObjectException; answers with bits above the Boolean's byte
   clear, as compiled code widens it. */
static int OnUnhandledException(struct Object* app, struct Object* e) {
  int handled = e->cls == RuntimeLookupClass(VQ_STR(kNilObjectException));
  printf("  UnhandledException %s answers %d\n", VQ_TEXT(e->cls->name), handled);
  return handled;
}

static void Offer(stringStorage* className) {
  struct Object* e = RuntimeNewObject(RuntimeLookupClass(className));
  int handled = RuntimeUnhandledException(e);
  printf("%s handled: %d\n", VQ_TEXT(className), handled);
  RuntimeUnlockObject(e);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Object* v = intToVariant(-7);
  printf("intToVariant(-7): type %d, value %d\n", VarType(v), VariantToInt32(v));
  RuntimeUnlockObject(v);

  printf("without an application:\n");
  Offer(VQ_STR(kRuntimeException));

  struct Class* base = RuntimeLookupClass(VQ_STR(kApplication));
  struct Class* mine = VQSubclass(base, VQ_STR(kOfferApp));
  mine->events[kUnhandledException].vector = OnUnhandledException;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  printf("with an application:\n");
  Offer(VQ_STR(kNilObjectException));
  Offer(VQ_STR(kRuntimeException));
  Offer(VQ_STR(kThreadEndException));
  Offer(VQ_STR(kEndException));
  RuntimeUnlockObject(app);
  return 0;
}
