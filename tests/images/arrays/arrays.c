/* Array slots called the way compiled code calls them: through the operation
   table in the record's second word, cdecl, with variable lists for sortWith
   and the structure slots. Exceptions the slots raise are caught by Guard, and
   each slot answers its harmless value first. */
#include "vqruntime.h"

/* Drives the runtime's arrays through their operation slots and prints what each call answers.
   Macros cast an untyped slot to the signature its element type needs. Calls expected to raise are
   wrapped in small functions that Run passes to Guard; they leave their answers in globals, which
   ImageMain prints afterwards. The arrays are worked on in turn and build on each other: the
   sorted integers, for instance, are used again for the failing sortWith. */
struct Array;
/* The order of the slots is the interface, since calls go by position. Slots whose signature
   changes with the element type or the number of dimensions are plain pointers; ubound and
   elementSize are the same for all arrays and keep their types. */
struct ArrayOps {
  void* get;
  void* set;
  void* getUnchecked;
  void* setUnchecked;
  void* redim;
  void* insert;
  void* remove;
  void* sort;
  void* sortWith;
  void* indexOf;
  void* shuffle;
  int (*ubound)(struct Array* a, int dimension);
  void* retainElement;
  void* releaseElement;
  void* releaseStorage;
  int (*elementSize)(struct Array* a);
};
/* Mirrors the runtime's own record, so fields must not be moved. bufferLength counts bytes, and
   upperBounds holds the last valid index of each dimension, not its length. */
struct Array {
  int refCount;
  struct ArrayOps* ops;
  char* storage;
  int dimensions;
  int bufferLength;
  int growth;
  int upperBounds[3];
};

enum { kInt32 = 0, kDouble = 2, kString = 3, kObject = 4, kInt8 = 6 };

/* The variable part is one upper bound per dimension: 4 makes five elements and -1 makes an empty
   array. */
extern struct Array* CreateArray(int dimensions, int kind, ...);
extern struct Array* RuntimeCreateStructureArray(int dimensions, int elementSize, ...);
extern struct Array* RuntimeCreateArrayCastWrapper(struct Array* a, struct Class* cls);
extern int RuntimeUBound(struct Array* a);
extern int RuntimeUBound2Param(struct Array* a, int dimension);
extern void RuntimeUnlockArray(struct Array* a);
extern int printf(const char* format, ...);
extern int Guard(void* method, void* argument);

/* Nothing checks T against the array's element kind; a wrong T calls the slot with the wrong
   signature. These macros fit arrays of one dimension. */
#define GET(a, T) ((T(*)(struct Array*, int))(a)->ops->get)
/* The value comes before the index here, while INSERT takes the index first. */
#define SET(a, T) ((void (*)(struct Array*, T, int))(a)->ops->set)
#define INSERT(a, T) ((void (*)(struct Array*, int, T))(a)->ops->insert)
#define INDEXOF(a, T) ((int (*)(struct Array*, T, int))(a)->ops->indexOf)
#define REDIM(a) ((void (*)(struct Array*, int))(a)->ops->redim)
#define REMOVE(a) ((void (*)(struct Array*, int))(a)->ops->remove)

VQ_STRING(kPear, "pear");
VQ_STRING(kApple, "Apple");
VQ_STRING(kFig, "fig");
VQ_STRING(kShape, "Shape");
VQ_STRING(kCircle, "Circle");

static struct Object* gCaught;
static int gInt;
/* Not static, unlike its neighbours, because GetDouble0 is defined outside this file. */
double gDouble;
static void* gPointer;
static struct Class* gShape;
static struct Class* gCircle;

/* Takes over the reference it is handed and frees the one kept before, so at most one exception is
   held at a time. */
void KeepCaught(struct Object* e) {
  RuntimeUnlockObject(gCaught);
  gCaught = e;
}

static void Run(const char* what, int (*method)(struct Array*), struct Array* a) {
  /* Forgets the previous exception first, so a class name printed below belongs to this call. */
  RuntimeUnlockObject(gCaught);
  gCaught = 0;
  int result = Guard(method, a);
  /* The guarded methods answer 1 when they come back normally; 9000 is Guard's answer for a caught
     exception. */
  printf("%s: %s", what, result == 9000 ? "caught " : "returned");
  if (gCaught) printf("%s", StringToCString(gCaught->cls->name));
  printf("\n");
}

static void PrintInts(const char* what, struct Array* a) {
  printf("%s:", what);
  /* The bound is inclusive, and an empty array's bound of -1 skips the loop. */
  for (int i = 0; i <= RuntimeUBound(a); ++i) printf(" %d", GET(a, int)(a, i));
  printf("\n");
}

static void PrintStrings(const char* what, struct Array* a) {
  printf("%s:", what);
  for (int i = 0; i <= RuntimeUBound(a); ++i) {
    stringStorage* s = GET(a, stringStorage*)(a, i);
    printf(" %s", StringToCString(s));
    /* The get slot hands out a reference of its own, which the caller has to give back. */
    RuntimeUnlockString(s);
  }
  printf("\n");
}

/* Each answers 1; gInt, gDouble or gPointer keep what the slot answered. */
static int GetInt7(struct Array* a) { gInt = GET(a, int)(a, 7); return 1; }
extern int GetDouble0(struct Array* a);
static int GetString5(struct Array* a) { gPointer = GET(a, void*)(a, 5); return 1; }
static int Get30(struct Array* a) { gInt = ((int (*)(struct Array*, int, int))a->ops->get)(a, 3, 0); return 1; }
static int SetMinus1(struct Array* a) { SET(a, int)(a, 99, -1); return 1; }
static int UBound0(struct Array* a) { gInt = a->ops->ubound(a, 0); return 1; }
static int UBoundNil(struct Array* a) { gInt = RuntimeUBound(0); return 1; }
/* One past the bound is still valid and appends, so the first position to refuse is the bound plus
   2. */
static int InsertPastEnd(struct Array* a) { INSERT(a, int)(a, RuntimeUBound(a) + 2, 5); return 1; }
static int RemoveMinus1(struct Array* a) { REMOVE(a)(a, -1); return 1; }
/* A bound of -1 is a legal empty array, which makes -2 the first invalid one. */
static int RedimMinus2(struct Array* a) { REDIM(a)(a, -2); return 1; }
/* The value 1 is in the array, so a miss comes from the start index and not from a missing value. */
static int IndexOfPastEnd(struct Array* a) { gInt = INDEXOF(a, int)(a, 1, RuntimeUBound(a) + 1); return 1; }
static int StructureGet3(struct Array* a) { gPointer = ((void* (*)(struct Array*, ...))a->ops->get)(a, 3); return 1; }
/* The array keeps its own reference to what it stores, so the one from RuntimeNewObject is given
   back after the store. */
static int StoreShape(struct Array* w) {
  struct Object* o = RuntimeNewObject(gShape);
  SET(w, struct Object*)(w, o, 0);
  RuntimeUnlockObject(o);
  return 1;
}
static int StoreCircle(struct Array* w) {
  struct Object* o = RuntimeNewObject(gCircle);
  SET(w, struct Object*)(w, o, 0);
  RuntimeUnlockObject(o);
  return 1;
}

static struct Array* gLonger;
/* Guard passes a single argument, so the second array travels through gLonger. The null pointer
   ends the variable list. */
static int SortWithLonger(struct Array* a) {
  ((void (*)(struct Array*, ...))a->ops->sortWith)(a, gLonger, (struct Array*)0);
  return 1;
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  gShape = VQSubclass(0, VQ_STR(kShape));
  gCircle = VQSubclass(gShape, VQ_STR(kCircle));

  struct Array* ints = CreateArray(1, kInt32, -1);
  int values[] = {5, 3, 9, 1, 7};
  /* Appends by inserting just past the bound, which is read again each time because every insert
     raises it. */
  for (int i = 0; i < 5; ++i) INSERT(ints, int)(ints, RuntimeUBound(ints) + 1, values[i]);
  printf("appended: ubound %d, buffer %d bytes, growth %d\n", RuntimeUBound(ints), ints->bufferLength, ints->growth);
  PrintInts("ints", ints);
  Run("get(7)", GetInt7, ints);
  printf("  answered %d\n", gInt);
  Run("set(-1)", SetMinus1, ints);
  Run("ubound(0)", UBound0, ints);
  printf("  answered %d\n", gInt);
  Run("RuntimeUBound(nil)", UBoundNil, ints);
  printf("  answered %d\n", gInt);
  Run("insert past the end", InsertPastEnd, ints);
  Run("remove(-1)", RemoveMinus1, ints);
  Run("redim(-2)", RedimMinus2, ints);
  Run("indexOf from past the end", IndexOfPastEnd, ints);
  printf("  answered %d\n", gInt);
  printf("indexOf 9: %d, from -1: %d\n", INDEXOF(ints, int)(ints, 9, 0), INDEXOF(ints, int)(ints, 5, -1));
  /* The refused calls above must leave 5 3 9 1 7 as it was. */
  PrintInts("unchanged", ints);

  struct Array* doubles = CreateArray(1, kDouble, -1);
  /* A value other than zero, so an answered 0 can be told from a variable that was not written.
     gPointer is set before its calls for the same reason. */
  gDouble = 1;
  Run("empty double get(0)", GetDouble0, doubles);
  printf("  answered %g\n", gDouble);

  struct Array* names = CreateArray(1, kString, 4);
  SET(names, stringStorage*)(names, VQ_STR(kPear), 0);
  SET(names, stringStorage*)(names, VQ_STR(kApple), 1);
  SET(names, stringStorage*)(names, VQ_STR(kFig), 2);
  SET(names, stringStorage*)(names, VQ_STR(kPear), 3);
  SET(names, stringStorage*)(names, VQ_STR(kApple), 4);
  gPointer = names;
  Run("string get(5)", GetString5, names);
  printf("  answered %p\n", gPointer);

  ((void (*)(struct Array*, ...))ints->ops->sortWith)(ints, names, (struct Array*)0);
  PrintInts("sorted keys", ints);
  /* Each name follows its key: 5 pear, 3 Apple, 9 fig, 1 pear, 7 Apple become pear, Apple, pear,
     Apple, fig under the keys 1 3 5 7 9. */
  PrintStrings("names moved along", names);
  ((void (*)(struct Array*))names->ops->sort)(names);
  PrintStrings("names sorted", names);
  /* Six elements against the five keys. */
  gLonger = CreateArray(1, kInt32, 5);
  Run("sortWith a longer array", SortWithLonger, ints);
  PrintInts("keys unchanged", ints);

  struct Array* grid = CreateArray(2, kInt32, 2, 3);
  ((void (*)(struct Array*, int, int, int))grid->ops->set)(grid, 42, 1, 2);
  /* The first index varies fastest: with three entries in the first dimension, (1, 2) lies at 1 +
     2 * 3 = 7. */
  printf("grid (1, 2) at position %d\n", ((int*)grid->storage)[7]);
  /* Index 3 exceeds the first bound of 2, though 3 + 0 * 3 would still fall inside the storage;
     the bounds have to be checked per dimension. */
  Run("grid get(3, 0)", Get30, grid);
  printf("  answered %d\n", gInt);

  struct Array* small = CreateArray(1, kInt8, -1);
  /* Too large for one byte: 0x180 keeps its low byte 0x80, which is -128 as a signed value. The
     search below uses the full number again to show how indexOf treats it. */
  INSERT(small, int)(small, 0, 0x180);
  printf("int8 stored %d; indexOf 0x180 %d\n", GET(small, int)(small, 0), INDEXOF(small, int)(small, 0x180, 0));

  /* Three structures of 12 bytes each, so the element at index 2 starts at offset 24. */
  struct Array* records = RuntimeCreateStructureArray(1, 12, 2);
  printf("structure get(2) at offset %d, element size %d\n",
         (int)((char*)((void* (*)(struct Array*, ...))records->ops->get)(records, 2) - records->storage),
         records->ops->elementSize(records));
  gPointer = records;
  Run("structure get(3)", StructureGet3, records);
  printf("  answered %p\n", gPointer);

  struct Array* objects = CreateArray(1, kObject, 0);
  struct Array* circles = RuntimeCreateArrayCastWrapper(objects, gCircle);
  Run("store a Shape through a Circle wrapper", StoreShape, circles);
  Run("store a Circle through a Circle wrapper", StoreCircle, circles);
  /* Read through the plain array, which shows that the wrapper stores into the array it wraps. */
  struct Object* stored = GET(objects, struct Object*)(objects, 0);
  printf("  the array holds a %s\n", StringToCString(stored->cls->name));
  RuntimeUnlockObject(stored);

  /* The wrapper circles comes before objects, the array it was made from. */
  struct Array* all[] = {ints, doubles, names, gLonger, grid, small, records, circles, objects};
  for (int i = 0; i < 9; ++i) RuntimeUnlockArray(all[i]);
  RuntimeUnlockObject(gCaught);
  return 0;
}
