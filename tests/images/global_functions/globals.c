/* The global functions of numbers, arrays, time and background work, and the
   functions declared in shared libraries, called by name from compiled code:
   Int64 arguments on the stack, Double results in ST(0), arrays built here. */
#include "vqruntime.h"

/* Calls the runtime's number, array, time and library functions one after another and prints a
   line for each outcome, so the printed text is the result. ImageMain initialises the runtime,
   then runs Numbers, Arrays, Time and Declared in that order; they share no variables of this
   file. Strings the runtime makes for printing mostly pass through Show, which also releases them.
   Arrays are written through their ops table and read back through the direct-read functions.
   Declared looks functions up by name and mainly compares the addresses it gets. */
extern int printf(const char* format, ...);

extern stringStorage* RuntimeHex(int value);
extern stringStorage* RuntimeBin(int value);
extern stringStorage* RuntimeOct(int value);
extern stringStorage* RuntimeHexInt64(long long value);
extern stringStorage* RuntimeBinUInt8(unsigned char value);
extern stringStorage* RuntimeOctInt16(short value);
extern stringStorage* RuntimeBinDouble(double value);
extern stringStorage* RuntimeHexSingle(float value);
extern stringStorage* RuntimeHexUInt64(unsigned long long value);
extern stringStorage* RuntimeHexVariant(struct Object* value);
extern stringStorage* RuntimeBinVariant(struct Object* value);
extern struct Object* StringToVariant(stringStorage* value);
extern struct Object* DoubleToVariant(double value);
extern int RuntimeTypeOfNumeric(stringStorage* text);
extern stringStorage* StringFromCString(const char* text);

struct Array;
/* Both entries are untyped because the signature depends on the element kind. Callers cast set to
   take the array, then the value, then the index; structure elements go in by pointer. */
struct ArrayOps {
  void* get;
  void* set;
};
struct Array {
  int refCount;
  struct ArrayOps* ops;
};
/* The arguments after kind are last indexes, not sizes: a bound of 2 is followed here by a write
   at index 2. Kind is 0 for the ints below, 3 for the strings and 4 for the objects. */
extern struct Array* CreateArray(int dimensions, int kind, ...);
extern struct Array* RuntimeCreateStructureArray(int dimensions, int elementSize, ...);
extern void RuntimeUnlockArray(struct Array* a);
extern int RuntimeDirectReadIntArray(struct Array* a, int index);
extern stringStorage* RuntimeDirectReadStringArray(struct Array* a, int index);
extern struct Object* RuntimeDirectReadObjectArray(struct Array* a, int index);
extern void RuntimeDirectReadStructureArray(struct Array* a, int index, void* destination);
extern struct Object* Int32ToVariant(int value);
extern stringStorage* VariantToString(struct Object* v);

extern unsigned RuntimeTicks(void);
extern double RuntimeMicroseconds(void);
extern void RuntimeBackgroundTask(void);
extern void RuntimeDoEvents(struct Object* app, int milliseconds);
extern int getUserCancelled(void);

extern void* LoadFunctionPointerFromLibrary(stringStorage* function, stringStorage* library);
extern int IsFunctionAvailable(struct Object* unused, stringStorage* function, stringStorage* library);

VQ_STRING(k16, "16");
VQ_STRING(kFive, "5");
VQ_STRING(kPear, "pear");
VQ_STRING(kCos, "cos");
VQ_STRING(kPuts, "puts");
VQ_STRING(kMissing, "no_such_function_here");
VQ_STRING(kWhich, "WhichLibrary");
VQ_STRING(kLibm, "libm.so.6");
VQ_STRING(kLibc, "libc.so.6");
VQ_STRING(kLibcScript, "/usr/lib/i386-linux-gnu/libc.so");
VQ_STRING(kSpacedScript, "linker_scripts/spaced.so");
VQ_STRING(kTightScript, "linker_scripts/tight");
VQ_STRING(kNoGroupScript, "linker_scripts/no_group.so");
VQ_STRING(kNoLibrary, "libno-such-library-anywhere");
VQ_STRING(kLibraryA, "./libdeclared_a.so");
VQ_STRING(kLibraryB, "./libdeclared_b.so");

/* A table in code: an image's data holds no addresses. */
static const char* NumericTextAt(unsigned i) {
  /* The null from default ends the loop in Numbers, so cases must stay numbered from 0 without a
     gap; a new text goes in as case 11. */
  switch (i) {
    case 0: return "123";
    case 1: return "2147483648";
    case 2: return "1.5";
    case 3: return ".5";
    case 4: return "1e3";
    case 5: return "&H1F";
    case 6: return "&B";
    case 7: return "&HG";
    case 8: return "-1";
    case 9: return "12a";
    case 10: return ".";
    default: return 0;
  }
}

/* Takes over the caller's reference: s is released after printing and must not be used afterwards.
   That lets calls that return a string be nested straight into Show. */
static void Show(const char* what, stringStorage* s) {
  printf("%s: %s\n", what, s ? VQ_TEXT(s) : "(nil)");
  RuntimeUnlockString(s);
}

static void Numbers(void) {
  Show("Hex(-1)", RuntimeHex(-1));
  Show("Bin(10)", RuntimeBin(10));
  Show("Oct(64)", RuntimeOct(64));
  Show("HexInt64(-1)", RuntimeHexInt64(-1));
  /* 2^40 has its single set bit above the low 32, so a value cut to 32 bits would print as 0
     instead of 1 followed by ten zeros. */
  Show("HexUInt64(2^40)", RuntimeHexUInt64(1ULL << 40));
  Show("BinUInt8(5)", RuntimeBinUInt8(5));
  /* As 16 bits, -1 is 177777 in octal; widened to 32 bits it is 37777777777. The text shows which
     width was used. */
  Show("OctInt16(-1)", RuntimeOctInt16(-1));
  /* The fraction tells truncation from rounding: -2.7 becomes -2, ending in binary 10, or -3,
     ending in 01. Likewise 255.9 below gives FF or 100. */
  Show("BinDouble(-2.7)", RuntimeBinDouble(-2.7));
  Show("HexSingle(255.9)", RuntimeHexSingle(255.9f));
  struct Object* sixteen = StringToVariant(VQ_STR(k16));
  Show("HexVariant(\"16\")", RuntimeHexVariant(sixteen));
  RuntimeUnlockObject(sixteen);
  /* One variant serves both calls, so it is released only after the second. Its whole part 4096 is
     1000 in hex. */
  struct Object* real = DoubleToVariant(4096.75);
  Show("HexVariant(4096.75)", RuntimeHexVariant(real));
  Show("BinVariant(4096.75)", RuntimeBinVariant(real));
  RuntimeUnlockObject(real);
  printf("TypeOfNumeric:");
  for (unsigned i = 0; NumericTextAt(i); ++i) {
    stringStorage* text = StringFromCString(NumericTextAt(i));
    printf(" %s=%d", NumericTextAt(i), RuntimeTypeOfNumeric(text));
    RuntimeUnlockString(text);
  }
  printf("\n");
}

/* With 4-byte ints the fields take 10 bytes and padding brings the size to 12. The array gets
   sizeof, so its element size includes that padding. */
struct Point { int x, y; short tag; };

static void Arrays(void) {
  struct Array* ints = CreateArray(1, 0, 2);
  ((void (*)(struct Array*, int, int))ints->ops->set)(ints, 42, 2);
  /* Index 0 was never written, so the first number shows what a new element holds; the second must
     be the 42 stored at index 2. */
  printf("Int array: %d %d\n", RuntimeDirectReadIntArray(ints, 0), RuntimeDirectReadIntArray(ints, 2));
  RuntimeUnlockArray(ints);

  struct Array* strings = CreateArray(1, 3, 1);
  ((void (*)(struct Array*, stringStorage*, int))strings->ops->set)(strings, VQ_STR(kPear), 1);
  stringStorage* pear = RuntimeDirectReadStringArray(strings, 1);
  /* The string's first int is read as its reference count, before pear and the array are released. */
  printf("String array: %s, references %d\n", VQ_TEXT(pear), *(int*)pear);
  RuntimeUnlockString(pear);
  RuntimeUnlockArray(strings);

  struct Array* objects = CreateArray(1, 4, 0);
  struct Object* five = Int32ToVariant(5);
  ((void (*)(struct Array*, struct Object*, int))objects->ops->set)(objects, five, 0);
  struct Object* read = RuntimeDirectReadObjectArray(objects, 0);
  Show("Object array", VariantToString(read));
  /* The count is taken while five and read are both unreleased and the array still exists.
     Creating and reading each leave a reference to release, hence two unlocks even when both
     pointers are the same. */
  printf("Object array: same %d, references %d\n", read == five, read->refCount);
  RuntimeUnlockObject(read);
  RuntimeUnlockObject(five);
  RuntimeUnlockArray(objects);

  struct Array* points = RuntimeCreateStructureArray(1, sizeof(struct Point), 1);
  struct Point p = {7, -8, 9};
  ((void (*)(struct Array*, struct Point*, int))points->ops->set)(points, &p, 1);
  /* The second element is a marker: the read fills only out[0], so out[1].x still prints 99 unless
     more than one element is copied. */
  struct Point out[2] = {{0, 0, 0}, {99, 99, 99}};
  RuntimeDirectReadStructureArray(points, 1, &out[0]);
  printf("Structure array: %d %d %d, next untouched %d\n", out[0].x, out[0].y, out[0].tag, out[1].x);
  RuntimeUnlockArray(points);
}

static void Time(void) {
  unsigned ticks = RuntimeTicks();
  double first = RuntimeMicroseconds();
  for (int i = 0; i < 1000000; ++i) RuntimeBackgroundTask();
  RuntimeDoEvents(0, -1);
  double second = RuntimeMicroseconds();
  /* 2^31 microseconds is about 36 minutes, so this prints 1 only if the clock started at least
     that long ago. The value is also beyond a signed 32-bit int, which the double carries. */
  printf("Microseconds past 2^31: %d, growing: %d\n", first > 2147483648.0, second >= first);
  /* The unsigned difference survives a counter wrap: from 0xFFFFFFF0 to 0x10 is 32. A counter that
     went backwards gives a huge number and prints 0. */
  printf("Ticks move forward: %d\n", RuntimeTicks() - ticks < 6000);
  printf("UserCancelled: %d\n", getUserCancelled());
}

static void Declared(void) {
  double (*cosine)(double) = (double (*)(double))LoadFunctionPointerFromLibrary(VQ_STR(kCos), VQ_STR(kLibm));
  /* A failed lookup prints -1.000 instead of calling a null pointer; cos(0) itself is 1.000. */
  printf("cos(0) from libm: %.3f\n", cosine ? cosine(0.0) : -1.0);
  printf("cos through spaced script: same %d\n", LoadFunctionPointerFromLibrary(VQ_STR(kCos), VQ_STR(kSpacedScript)) == cosine);
  printf("cos through tight script (.so added): same %d\n",
         LoadFunctionPointerFromLibrary(VQ_STR(kCos), VQ_STR(kTightScript)) == cosine);
  printf("cos through a script without GROUP: %d\n", LoadFunctionPointerFromLibrary(VQ_STR(kCos), VQ_STR(kNoGroupScript)) != 0);
  /* puts is tested for null before the comparison, so two failed lookups cannot print as the same. */
  void* puts = LoadFunctionPointerFromLibrary(VQ_STR(kPuts), VQ_STR(kLibcScript));
  printf("puts through the system's libc script: same %d\n",
         puts && puts == LoadFunctionPointerFromLibrary(VQ_STR(kPuts), VQ_STR(kLibc)));
  /* Both libraries export this name, so a lookup that went by function name alone would print one
     number twice. A 0 marks a library whose function was not found. */
  int (*a)(void) = (int (*)(void))LoadFunctionPointerFromLibrary(VQ_STR(kWhich), VQ_STR(kLibraryA));
  int (*b)(void) = (int (*)(void))LoadFunctionPointerFromLibrary(VQ_STR(kWhich), VQ_STR(kLibraryB));
  printf("WhichLibrary from two libraries: %d %d\n", a ? a() : 0, b ? b() : 0);
  /* The missing library is asked for twice, so an earlier failure that changed a later answer
     would show in the last two numbers. */
  printf("IsFunctionAvailable cos: %d, missing function: %d, missing library: %d %d\n",
         IsFunctionAvailable(0, VQ_STR(kCos), VQ_STR(kLibm)), IsFunctionAvailable(0, VQ_STR(kMissing), VQ_STR(kLibm)),
         IsFunctionAvailable(0, VQ_STR(kCos), VQ_STR(kNoLibrary)), IsFunctionAvailable(0, VQ_STR(kCos), VQ_STR(kNoLibrary)));
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  Numbers();
  Arrays();
  Time();
  Declared();
  return 0;
}
