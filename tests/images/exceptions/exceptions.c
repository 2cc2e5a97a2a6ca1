/* Raising and catching exceptions in code of the compiled style (methods.S):
   both marker forms, nested regions, catch offset 0, the scan's stopping rules,
   cleanup markers, class tests in handlers, the Stack names, exceptions raised
   by runtime services on a method's behalf, stack overflow, 64-bit arithmetic,
   and an exception no handler catches. */
#include "vqruntime.h"

/* Runs methods that raise and catch exceptions through Guard and prints what each one returned. A
   caught exception reaches KeepCaught, which leaves it in gLastCaught, where Run, Service and
   PrintStack read it until the next catch replaces it. One AlphaException object serves nearly all
   the runs, so its reference count at the end shows whether raising and catching stayed balanced.
   The last raise goes around Guard, after gLastCaught is emptied. */
struct Exception {
  struct Object header;
  int errorNumber;
  stringStorage* message;
  void* stack;
};
/* Mirrors a function table by position: get is entry 0, the ten slots fill 1 to 10 and ubound is
   entry 11. Changing the filler would make ubound call another entry. */
struct ArrayOps {
  void* (*get)(void* array, int index);
  void* slots[10];
  int (*ubound)(void* array, int dimension);
};
struct Array {
  int refCount;
  struct ArrayOps* ops;
};

extern struct Array* RuntimeExceptionStack(struct Object* e);
extern void RuntimeUnlockArray(struct Array* a);
extern struct Array* CreateArray(int dimensions, int kind, ...);
extern void NoSuchHostFunction(void);
extern long long RuntimeCvtReal64ToCurrency(double x);
extern long long RuntimeDivSInt64(long long a, long long b);
extern long long RuntimeModSInt64(long long a, long long b);
extern double RuntimeCvtCurrencyToReal64(long long c);
extern int printf(const char* format, ...);

extern int Guard(void* method, void* argument);
extern int CatchLong(struct Object* e), CatchShort(struct Object* e), NestedRegion(struct Object* e),
    StrayRegionEnd(struct Object* e), NoCatchVariable(struct Object* e), JumpOperand(struct Object* e),
    EpilogueInImmediate(struct Object* e), Chain1(struct Object* e), TryIsA(struct Object* e),
    CallService(void (*service)(void)), Recurse(int depth), Raiser(struct Object* e);

VQ_STRING(kRuntimeException, "RuntimeException");
VQ_STRING(kAlpha, "AlphaException");
VQ_STRING(kBeta, "BetaException");
VQ_STRING(kUnrelated, "Unrelated");

/* Not static, so code outside this file can link to it. It must be set before the first Run;
   NilInterface and BadCast also use it as their target class. */
struct Class* gHandledClass;
static struct Object* gLastCaught;
static struct Class* gUnrelated;

/* Dropping the old reference first is fine even when the same object is caught twice, because e
   arrives with a reference of its own. */
void KeepCaught(struct Object* e) {
  RuntimeUnlockObject(gLastCaught);
  gLastCaught = e;  /* takes over the catch variable's reference */
}

void CleanupChain1(void) { printf("  cleanup Chain1\n"); }
void CleanupChain2(void) { printf("  cleanup Chain2\n"); }
void CleanupChain3(void) { printf("  cleanup Chain3\n"); }

static const char* ClassName(struct Object* o) { return o ? StringToCString(o->cls->name) : "none"; }

/* ubound gives the last index, not the count: 2 means three names, and -1 prints an empty stack of
   0. Each name fetched is released here, as is the array. */
static void PrintStack(struct Object* e) {
  struct Array* stack = RuntimeExceptionStack(e);
  int last = stack->ops->ubound(stack, 1);
  printf("  Stack (%d):", last + 1);
  for (int i = 0; i <= last; ++i) {
    stringStorage* name = stack->ops->get(stack, i);
    printf(" %s", StringToCString(name));
    RuntimeUnlockString(name);
  }
  printf("\n");
  RuntimeUnlockArray(stack);
}


static void NilInterface(void) { RuntimeLookupInterfaceVtable(0, gHandledClass); }
/* The bound of -1 makes an array with no elements, so index 5 is outside it. */
static void OutOfBounds(void) {
  struct Array* a = CreateArray(1, 3, -1);
  a->ops->get(a, 5);
  RuntimeUnlockArray(a);
}
/* gUnrelated is created without a superclass, so its objects cannot pass as gHandledClass. */
static void BadCast(void) {
  struct Object* o = RuntimeNewObject(gUnrelated);
  RuntimeCheckCast(o, gHandledClass);
  RuntimeUnlockObject(o);
}
static void Unbound(void) { NoSuchHostFunction(); }

/* A result of 9000 means the exception left the method unhandled; other values are the method's
   own. The noinline attribute keeps this function's frame separate from its callers. */
static __attribute__((noinline)) void Run(const char* what, void* method, void* argument) {
  int result = Guard(method, argument);
  printf("%s: %d", what, result);
  if (result == 9000) printf(" (escaped: %s)", ClassName(gLastCaught));
  printf("\n");
}

/* The function pointer travels as Guard's argument to CallService. The service has to raise, since
   the message is taken from gLastCaught afterwards; the cast works because Exception begins with
   an Object header. */
static void Service(const char* what, void (*service)(void)) {
  Run(what, CallService, service);
  struct Exception* e = (struct Exception*)gLastCaught;
  if (e->message) printf("  Message: %s\n", StringToCString(e->message));
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* root = RuntimeLookupClass(VQ_STR(kRuntimeException));
  struct Class* alpha = VQSubclass(root, VQ_STR(kAlpha));
  struct Class* beta = VQSubclass(root, VQ_STR(kBeta));
  gUnrelated = VQSubclass(0, VQ_STR(kUnrelated));
  gHandledClass = alpha;
  struct Object* e = RuntimeNewObject(alpha);

  Run("long marker", CatchLong, e);
  Run("short marker", CatchShort, e);
  Run("nested region", NestedRegion, e);
  Run("stray region end", StrayRegionEnd, e);
  Run("catch offset 0", NoCatchVariable, e);
  Run("jump operand", JumpOperand, e);
  Run("epilogue in an immediate", EpilogueInImmediate, e);
  Run("three cleanups", Chain1, e);
  /* Must come before the next Run, which may replace the exception that Chain1 left behind. */
  PrintStack(gLastCaught);
  Run("handled by class", TryIsA, e);
  struct Object* other = RuntimeNewObject(beta);
  /* BetaException is a sibling of AlphaException, not a subclass, so a test for gHandledClass
     fails on it. */
  Run("passed on by class", TryIsA, other);
  RuntimeUnlockObject(other);
  /* Leaves out the reference gLastCaught holds if it still points to e; with balanced counting,
     the one ImageMain got from RuntimeNewObject remains. */
  printf("references left: %d\n", e->refCount - (gLastCaught == e));

  Service("nil object", NilInterface);
  Service("out of bounds", OutOfBounds);
  Service("illegal cast", BadCast);
  Service("unbound import", Unbound);
  Run("recursion", Recurse, 0);

  /* Currency counts ten-thousandths, so 0.03125 becomes 312.5, a tie that shows how the conversion
     rounds. */
  printf("currency of 0.03125: %lld\n", RuntimeCvtReal64ToCurrency(0.03125));
  printf("-7 / 2 = %lld, -7 mod 2 = %lld, 1 / 0 = %lld\n", RuntimeDivSInt64(-7, 2), RuntimeModSInt64(-7, 2),
         RuntimeDivSInt64(1, 0));
  printf("1.5 as currency back to double: %.4f\n", RuntimeCvtCurrencyToReal64(15000));

  RuntimeUnlockObject(gLastCaught);
  gLastCaught = 0;
  printf("uncaught:\n");
  /* Called directly, so no Guard stands between this raise and the runtime. */
  Raiser(e);
  printf("after the uncaught exception\n");
  RuntimeUnlockObject(e);
  return 0;
}
