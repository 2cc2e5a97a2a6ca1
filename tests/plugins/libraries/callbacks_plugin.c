/* A plug-in that exercises the runtime's callbacks the way a plug-in does: it
   finds every callback through the resolver its main function receives, runs
   tables of calls and prints what it saw, one line per case, into a text the
   test compares. Functions that the test calls directly take and hand out
   objects and strings under the plug-in interface's reference rules. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "plugin_records.h"

typedef struct VORNstring VORNstring; /* refCount is the first word */
typedef struct VORNobject VORNobject;

/* Set first thing in VORNPluginMain and kept for good: callbacks_resolve_members and AccessorName
   call it long after the main function has returned. */
static void* (*resolve)(const char* name);
/* One buffer serves every table, and the table functions return a pointer to it. A caller has to
   read or copy a report before it calls the next table. */
static char report[8192];
static size_t reportLength;
static char missing[1024];

/* Appends formatted text to the report. Text that does not fit leaves reportLength unchanged, so
   the next call writes over the cut piece. */
static void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsnprintf(report + reportLength, sizeof report - reportLength, format, args);
  va_end(args);
  /* vsnprintf answers the length it wanted, not what it wrote. Adding that after a cut would carry
     reportLength past the buffer and make the unsigned room left wrap round to a huge number. */
  if (n > 0 && reportLength + (size_t)n < sizeof report) reportLength += (size_t)n;
}

/* Looks up one callback and notes a name that was not answered, so that the test can list all the
   gaps at once. The 2 leaves room for the space and the terminator. The caller still gets the null
   pointer. */
static void* Need(const char* name) {
  void* code = resolve(name);
  if (!code && strlen(missing) + strlen(name) + 2 < sizeof missing) {
    strcat(missing, name);
    strcat(missing, " ");
  }
  return code;
}

/* Reads the count straight from the record's first word; a nil string counts as 0. */
static int Refs(VORNstring* s) { return s ? *(int*)s : 0; }

/* These pointers stay null until VORNPluginMain fills them. Need returns a void pointer, so the
   compiler cannot compare these signatures with the callbacks behind them: a change to one has to
   be made by hand in both places. */
static const char* (*StringGetCString)(VORNstring*);
static const unsigned char* (*StringGetPString)(VORNstring*);
static VORNstring* (*BuildString)(const char*, int);
static VORNstring* (*LockString)(VORNstring*);
static void (*UnlockString)(VORNstring*);
static void (*LockObject)(VORNobject*);
static void (*UnlockObject)(VORNobject*);
static double (*GetVersion)(void);
static int (*InDebugMode)(void);
static int (*InRuntime)(void);
static void (*Yield)(void);
static VORNobject* (*ProjectFolder)(void);
static unsigned (*GetStackLimit)(void);
static void (*SetStackLimit)(unsigned);
static unsigned (*GetEncoding)(VORNstring*);
static void (*SetEncoding)(VORNstring*, unsigned);
static unsigned (*FontEncoding)(const char*);
static VORNstring* (*ConvertString)(VORNstring*, unsigned);
static void (*StripAmpersands)(VORNstring**);
static int (*RegisterTask)(void (*)(void*), int, void*);
static void (*UnregisterTask)(int);

/* Declared early because the registration records further down take their addresses. */
static void PrintValues(void);
static void PrintMembers(VORNobject* object);

/* The plug-in's own classes, whose properties it reads and writes by name:
   CallbacksDial with a property of every kind of accessor, CallbacksFineDial
   below it with one more. */

static int serialReads;
/* The fixed answer shows that the getter was used, and the counter shows how often it ran for one
   read. */
static int SerialGetter(VORNobject* self, int parameter) {
  (void)self;
  (void)parameter;
  ++serialReads;
  return 4242;
}
/* No call in the tables passes -1, so a -1 in the report means that the setter did not run. */
static int scaledParameter = -1, scaledValue = -1;
/* Adds the parameter from the property record to 1000. The record of Scaled has 0 there, so a read
   gives 1000. */
static int ScaledGetter(VORNobject* self, int parameter) {
  (void)self;
  return 1000 + parameter;
}
static void ScaledSetter(VORNobject* self, int parameter, int value) {
  (void)self;
  scaledParameter = parameter;
  scaledValue = value;
}
/* The number before the last braces is the place of the value in the class's own data. Turns takes
   bytes 0 to 3, Gain 4 to 11, Title 12 to 15, Lit starts at 16 and Peer at 20. With pointers of
   four bytes that ends at 24, the size in callbacks_dial; a property added here has to raise that
   size. */
static struct Property dialProperties[] = {
    {0, "Turns", "Integer", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 0, {0}},
    {0, "Gain", "Double", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 4, {0}},
    {0, "Title", "String", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 12, {0}},
    {0, "Lit", "Boolean", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 16, {0}},
    {0, "Peer", "CallbacksDial", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 20, {0}},
    {0, "Serial", "Integer", 0x2, (proc)SerialGetter, DEFAULT_ACCESSOR, 0, {0}}, /* read-only */
    {0, "Scaled", "Integer", 0, (proc)ScaledGetter, (proc)ScaledSetter, 0, {0}},
};
/* Not static, so the test can reach it. callbacks_own_class_table reads dataOffset from this same
   record, so the record registered must be this one and not a copy. */
struct ClassRecord callbacks_dial = {7, "CallbacksDial", 0, 24, 0, 0, 0, dialProperties, COUNT(dialProperties),
                                     0, 0, 0, 0, 0, 0, 0, {0}, 0, 0, 0, 0};
static struct Property fineProperties[] = {{0, "Step", "Integer", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 0, {0}}};
/* Names its superclass by text. Its data is 4 bytes for Step, whose place counts from 0 again
   because each class of the chain has its own data area. */
struct ClassRecord callbacks_fine_dial = {7, "CallbacksFineDial", "CallbacksDial", 4, 0, 0, 0, fineProperties, 1,
                                          0, 0, 0, 0, 0, 0, 0, {0}, 0, 0, 0, 0};

/* What an application calls: the plug-in prints its tables on standard output. */
static struct {
  /* The cast to a plain function type lets functions with different parameters share this struct.
     Only the declaration text tells what they take, so it has to agree with the C function: "o As
     Object" stands for the one object pointer of PrintMembers. */
  void (*function)(void);
  void* setter;
  const char* declaration;
  int unused;
} printValues = {(void (*)(void))PrintValues, (void*)-1, "CallbacksPrintValues()", 0},
  printMembers = {(void (*)(void))PrintMembers, (void*)-1, "CallbacksPrintMembers(o As Object)", 0};

/* Stores the resolver before the first Need, which calls through it. CallbacksDial is registered
   ahead of CallbacksFineDial, which names it as its superclass. The callbacks for members are left
   to callbacks_resolve_members. */
void VORNPluginMain(void* (*resolver)(const char* name)) {
  resolve = resolver;
  ((void (*)(int))Need("RegisterPluginVersion"))(4);
  ((void (*)(void*))Need("PluginRegisterMethod"))(&printValues);
  ((void (*)(void*))Need("PluginRegisterMethod"))(&printMembers);
  ((void (*)(void*))Need("PluginRegisterClass"))(&callbacks_dial);
  ((void (*)(void*))Need("PluginRegisterClass"))(&callbacks_fine_dial);
  StringGetCString = Need("StringGetCString");
  StringGetPString = Need("StringGetPString");
  BuildString = Need("VORNBuildString");
  LockString = Need("VORNLockString");
  UnlockString = Need("VORNUnlockString");
  LockObject = Need("VORNLockObject");
  UnlockObject = Need("VORNUnlockObject");
  GetVersion = Need("VORNGetVQVersion");
  InDebugMode = Need("VORNInDebugMode");
  InRuntime = Need("VORNinRuntime");
  Yield = Need("VORNYieldToVQ");
  ProjectFolder = Need("VORNGetProjectFolder");
  GetStackLimit = Need("VORNGetStackLimit");
  SetStackLimit = Need("VORNSetStackLimit");
  GetEncoding = Need("VORNGetStringEncoding");
  SetEncoding = Need("VORNSetStringEncoding");
  FontEncoding = Need("VORNGetFontEncoding");
  ConvertString = Need("VORNConvertString");
  StripAmpersands = Need("VORNStripAmpersands");
  RegisterTask = Need("PluginRegisterBackgroundTask");
  UnregisterTask = Need("PluginUnregisterBackgroundTask");
}

/* The callbacks the resolver did not answer, separated by spaces. */
const char* callbacks_missing(void) { return missing; }

/* Empties the report. The zero byte makes a table that says nothing read as an empty text and not
   as the table before it. */
static const char* Begin(void) {
  reportLength = 0;
  report[0] = 0;
  return report;
}

/* Each string built or locked here is unlocked once for each reference it was given, so a run of
   the table should leave no string behind. */
const char* callbacks_string_table(void) {
  Begin();
  /* For a nil string both calls have to answer a real pointer to an empty text. The pointer is
     tested before it is read, so a null answer prints WRONG and does not crash. */
  const char* c = StringGetCString(0);
  const unsigned char* p = StringGetPString(0);
  Say("empty: cstring %s, pstring %s\n", c && !*c ? "zero byte" : "WRONG", p && !*p ? "zero length" : "WRONG");
  Say("build 0: %s, build -1: %s\n", BuildString("x", 0) ? "WRONG" : "nil", BuildString("x", -1) ? "WRONG" : "nil");

  VORNstring* hello = BuildString("hello", 5);
  Say("hello: %s, length byte %d, refs %d\n", StringGetCString(hello), StringGetPString(hello)[0], Refs(hello));
  Say("encodings: nil %x, built %x", GetEncoding(0), GetEncoding(hello));
  /* The nil string is passed as well, to show that the call puts up with it. */
  SetEncoding(hello, 0x08000100);
  SetEncoding(0, 0x08000100);
  Say(", set %x\n", GetEncoding(hello));
  /* The lock adds a second reference to the one from building. Two unlocks follow, and the count
     is not read after the second, when the record may be gone. */
  VORNstring* locked = LockString(hello);
  Say("lock answers %s, refs %d", locked == hello ? "it" : "WRONG", Refs(hello));
  UnlockString(hello);
  Say(" then %d\n", Refs(hello));
  UnlockString(hello);
  UnlockString(0);

  /* A length byte cannot hold more than 255, so 300 bytes show what it answers for a longer text
     while all the bytes are still compared. The filler repeats a to z and has no zero byte, so
     strlen can reach 300. */
  char bytes[300];
  for (int i = 0; i < 300; ++i) bytes[i] = (char)('a' + i % 26);
  VORNstring* long_ = BuildString(bytes, 300);
  /* Both pointers are fetched before either is read, so the first has to stay good through the
     second call. */
  p = StringGetPString(long_);
  c = StringGetCString(long_);
  Say("300 bytes: length byte %d, bytes after it %s, cstring length %d\n", p[0],
      memcmp(p + 1, bytes, 300) == 0 ? "all" : "WRONG", (int)strlen(c));
  UnlockString(long_);

  /* A single ampersand, a doubled one, none at all, and one with nothing after it. */
  static const struct {
    const char* text;
  } strips[] = {{"&Word"}, {"a&&b"}, {"plain"}, {"end&"}};
  for (size_t i = 0; i < sizeof strips / sizeof strips[0]; ++i) {
    VORNstring* old = BuildString(strips[i].text, (int)strlen(strips[i].text));
    /* Two references are held from here: one by old and one by variable. If stripping puts a new
       record in variable, the reference it gave up should leave old at 1; if the record stays, the
       count is still 2. Either way the two unlocks below balance. */
    VORNstring* variable = LockString(old); /* the variable's own reference */
    StripAmpersands(&variable);
    if (variable == old)
      Say("strip %s: same record, refs %d\n", strips[i].text, Refs(old));
    else
      Say("strip %s: %s, variable refs %d, old refs %d\n", strips[i].text, StringGetCString(variable), Refs(variable),
          Refs(old));
    UnlockString(variable);
    UnlockString(old);
  }
  VORNstring* nothing = 0;
  /* First a variable that holds nil, then no variable at all. */
  StripAmpersands(&nothing);
  StripAmpersands(0);
  Say("strip nil: %s\n", nothing ? "WRONG" : "nil");

  /* The two bytes are one accented e in UTF-8. In Latin-1 that letter is the single byte E9, so
     the length and the byte printed below tell whether the text was converted or only relabelled. */
  VORNstring* e = BuildString("\xC3\xA9", 2);
  SetEncoding(e, 0x08000100);
  VORNstring* latin = ConvertString(e, 0x0201);
  const unsigned char* lp = StringGetPString(latin);
  /* The argument's own count is printed to show whether the conversion used up the caller's
     reference. Both strings are unlocked afterwards, so it must not. */
  Say("convert: length %d, byte %X, encoding %x, refs %d, argument refs %d\n", lp[0], lp[1], GetEncoding(latin),
      Refs(latin), Refs(e));
  UnlockString(latin);
  UnlockString(e);
  Say("font encoding %x\n", FontEncoding("Helvetica"));
  return report;
}

static int taskRuns;
/* The counter is the only sign the loop in callbacks_state_table has that a task ran. */
static void CountTask(void* data) {
  (void)data;
  ++taskRuns;
}

const char* callbacks_state_table(void) {
  Begin();
  double version = GetVersion();
  /* Two decimals would hide a small difference, so the number is also compared exactly. */
  Say("version %.2f exact %s\n", version, version == 2007.02 ? "yes" : "no");
  Say("in runtime %d, in debug mode %d\n", InRuntime(), InDebugMode());
  /* The limit outlives this table, so the old value is kept and put back. */
  unsigned before = GetStackLimit();
  SetStackLimit(300000);
  Say("stack limit %u, then %u", before, GetStackLimit());
  SetStackLimit(before);
  Say(", restored %u\n", GetStackLimit());

  /* A long plug-in loop that yields: the task it registered runs meanwhile. */
  taskRuns = 0;
  int id = RegisterTask(CountTask, 0, 0);
  int turns = 0;
  /* The bound of 1000 turns ends the loop when yielding never runs the task; the report then says
     no. The task is unregistered in both cases, so it does not go on counting after the table. */
  while (taskRuns == 0 && turns < 1000) {
    Yield();
    ++turns;
  }
  UnregisterTask(id);
  Say("yield ran the task: %s\n", taskRuns > 0 ? "yes" : "no");
  return report;
}

/* The project folder, with the reference the plug-in owns. */
VORNobject* callbacks_project_folder(void) { return ProjectFolder(); }

/* ---- Members by name ---- */

typedef struct VORNclass VORNclass;
typedef int (*GetInt)(VORNobject*, const char*, int*);
/* Each getter answers whether the read worked and hands the value out through the last parameter.
   The type belongs to the caller and not to the property, so the tables can read one property
   through several of them. */
static int (*GetPropInt)(VORNobject*, const char*, int*);
static int (*GetPropDouble)(VORNobject*, const char*, double*);
static int (*GetPropBool)(VORNobject*, const char*, unsigned char*);
static int (*GetPropInt16)(VORNobject*, const char*, short*);
static int (*GetPropUInt64)(VORNobject*, const char*, unsigned long long*);
static int (*GetPropString)(VORNobject*, const char*, VORNstring**);
static int (*GetPropObject)(VORNobject*, const char*, VORNobject**);
static int (*SetPropInt)(VORNobject*, const char*, int);
static int (*SetPropDouble)(VORNobject*, const char*, double);
/* Takes a full int, so a number too large for 16 bits, such as 70000, reaches the callback whole. */
static int (*SetPropInt16)(VORNobject*, const char*, int);
static int (*SetPropUInt64)(VORNobject*, const char*, unsigned long long);
/* Takes a full unsigned number, so the table can pass bits above the lowest byte. */
static int (*SetPropBoolean)(VORNobject*, const char*, unsigned);
static int (*SetPropString)(VORNobject*, const char*, VORNstring*);
static int (*SetPropObject)(VORNobject*, const char*, VORNobject*);
static int (*CountMethods)(VORNclass*);
/* The out pointers may be null for answers that are not wanted; callbacks_declarations passes null
   for all but the text. */
static int (*GetMethod)(VORNclass*, int, void**, VORNstring**);
static int (*CountProperties)(VORNclass*);
static int (*GetProperty)(VORNclass*, int, void**, void**, int*, VORNstring**);
static void* (*LoadObjectMethod)(VORNobject*, const char*);
static void* (*LoadGlobalMethod)(const char*, const char*);

/* The test calls it after the main function, once the member callbacks exist. */
const char* callbacks_resolve_members(void) {
  /* Starts the list again, so names the main function missed are lost unless callbacks_missing was
     read before this call. */
  missing[0] = 0;
  GetPropInt = Need("VORNGetPropValueInt");
  GetPropDouble = Need("VORNGetPropValueDouble");
  GetPropBool = Need("VORNGetPropValueUInt8");
  GetPropInt16 = Need("VORNGetPropValueInt16");
  GetPropUInt64 = Need("VORNGetPropValueUInt64");
  GetPropString = Need("VORNGetPropValueString");
  GetPropObject = Need("VORNGetPropValueObject");
  SetPropInt = Need("VORNSetPropValueInt");
  SetPropDouble = Need("VORNSetPropValueDouble");
  SetPropInt16 = Need("VORNSetPropValueInt16");
  SetPropUInt64 = Need("VORNSetPropValueUInt64");
  SetPropBoolean = Need("VORNSetPropValueUInt8");
  SetPropString = Need("VORNSetPropValueString");
  SetPropObject = Need("VORNSetPropValueObject");
  CountMethods = Need("VORNCountClassMethods");
  GetMethod = Need("VORNGetClassMethod");
  CountProperties = Need("VORNCountClassProperties");
  GetProperty = Need("VORNGetClassProperty");
  LoadObjectMethod = Need("VORNLoadObjectMethod");
  LoadGlobalMethod = Need("VORNLoadGlobalMethod");
  return missing;
}

/* Properties of a Gauge object (Width i4, Ratio f8, Level u1, Label s, Shape
   o<IShape>, Count a method): square implements IShape, unrelated does not,
   variant is a Double variant. */
const char* callbacks_property_table(VORNobject* gauge, VORNobject* square, VORNobject* unrelated,
                                     VORNobject* variant) {
  Begin();
  /* Out variables are set to -1 before most reads, so a value that no callback wrote can be told
     from a real answer. */
  int i = -1, ok;
  double d = -1;
  ok = SetPropInt(gauge, "WIDTH", 640);
  Say("set width %d", ok);
  ok = GetPropInt(gauge, "width", &i);
  Say(", int %d %d", ok, i);
  ok = GetPropDouble(gauge, "Width", &d);
  Say(", double %d %.1f\n", ok, d);

  /* The negative number tells the ways of dropping a fraction apart: cutting 2.9 and -2.9 gives 2
     and -2, rounding down gives 2 and -3, and rounding to the nearest gives 3 and -3. */
  static const double ratios[] = {2.9, -2.9, 2.0};
  for (int r = 0; r < 3; ++r) {
    ok = SetPropDouble(gauge, "ratio", ratios[r]);
    i = -1;
    int read = GetPropInt(gauge, "Ratio", &i);
    Say("ratio %.1f: set %d, as int %d %d\n", ratios[r], ok, read, i);
  }
  short s = -1;
  /* 70000 is 65536 + 4464. The two reads show whether the setter stored the whole number or its
     low 16 bits, and what a 16-bit read makes of it. */
  ok = SetPropInt16(gauge, "Width", 70000);
  i = -1;
  GetPropInt(gauge, "Width", &i);
  int read16 = GetPropInt16(gauge, "Width", &s);
  Say("int16 70000 into width: set %d, int %d, int16 %d %d\n", ok, i, read16, s);
  unsigned long long u = 0;
  /* The number is past 32 bits but well within what a Double holds exactly, so a loss on the way
     would come from a narrower step in between. */
  ok = SetPropUInt64(gauge, "Ratio", 12345678901ULL);
  int read64 = GetPropUInt64(gauge, "Ratio", &u);
  Say("uint64 ratio: set %d, read %d %llu\n", ok, read64, u);

  i = -1;
  /* A string property asked for as a number; i is set back first, so it shows whether a refused
     read wrote anything. */
  ok = GetPropInt(gauge, "Label", &i);
  Say("label as int: %d %d\n", ok, i);
  i = -1;
  ok = GetPropInt(gauge, "count", &i);
  Say("count: %d %d\n", ok, i);
  /* Level is one byte, and 300 is 256 + 44, so only 44 can be kept. */
  ok = SetPropInt(gauge, "Level", 300);
  i = -1;
  GetPropInt(gauge, "level", &i);
  unsigned char b = 0;
  int readBool = GetPropBool(gauge, "Level", &b);
  Say("level 300: set %d, int %d, uint8 %d %d\n", ok, i, readBool, b);
  /* The low byte of 0x1FF is 255. */
  ok = SetPropBoolean(gauge, "Level", 0x1FF);
  GetPropBool(gauge, "Level", &b);
  Say("level 0x1FF as uint8: set %d, %d\n", ok, b);
  /* Nothing is read back under the name Size; the effect is looked for in Width. */
  ok = SetPropInt(gauge, "Size", 12);
  GetPropInt(gauge, "Width", &i);
  Say("size through its assigns method: %d, width %d\n", ok, i);

  VORNstring* text = BuildString("meter", 5);
  ok = SetPropString(gauge, "label", text);
  VORNstring* back = 0;
  int readText = GetPropString(gauge, "LABEL", &back);
  /* The count is taken while back is still held, so it covers this function's reference and those
     of the property and of back if they share the record. */
  Say("label: set %d, read %d %s, refs %d\n", ok, readText, StringGetCString(back), Refs(text));
  UnlockString(back);
  UnlockString(text);
  /* Nil has no text to convert, so this asks whether the property's type is checked before the
     value. */
  ok = SetPropString(gauge, "Width", 0);
  Say("string into width: %d\n", ok);

  VORNobject* got = 0;
  int withSquare = SetPropObject(gauge, "Shape", square);
  int readObject = GetPropObject(gauge, "shape", &got);
  Say("shape: square %d, read %d %s", withSquare, readObject, got == square ? "square" : "WRONG");
  /* A getter hands out an object with a reference of its own, which is given back after each read. */
  UnlockObject(got);
  int withUnrelated = SetPropObject(gauge, "Shape", unrelated);
  /* Cleared first, so that the square from the read before cannot pass for a fresh answer. */
  got = 0;
  GetPropObject(gauge, "shape", &got);
  Say(", unrelated %d (still %s)", withUnrelated, got == square ? "square" : "WRONG");
  UnlockObject(got);
  int withNil = SetPropObject(gauge, "Shape", 0);
  /* Starts as another object, so that nil can only come from the getter. Nothing is unlocked here,
     as nil is the answer expected. */
  got = unrelated;
  GetPropObject(gauge, "shape", &got);
  Say(", nil %d (%s)\n", withNil, got ? "WRONG" : "nil");
  ok = GetPropObject(gauge, "Width", &got);
  Say("width as object: %d\n", ok);

  /* Unrelated serves as a marker here: a read that fails has to leave the caller's variable as it
     was. */
  got = unrelated;
  ok = GetPropObject(gauge, "DateValue", &got);
  Say("date of a gauge: %d %s\n", ok, got == unrelated ? "untouched" : "WRONG");
  d = -1;
  /* The names Value and Type are tried on a variant and then on the gauge, to set the two answers
     side by side. */
  ok = GetPropDouble(variant, "Value", &d);
  Say("variant value: %d %.2f", ok, d);
  i = -1;
  ok = GetPropInt(variant, "type", &i);
  Say(", type %d %d", ok, i);
  i = -1;
  ok = GetPropInt(gauge, "Type", &i);
  Say(", gauge type %d %d", ok, i);
  d = -1;
  ok = GetPropDouble(gauge, "Value", &d);
  Say(", gauge value %d %.0f\n", ok, d);

  i = -1;
  /* The same name in another case is asked for twice, so a failed search that is remembered has to
     answer like the first one. */
  ok = GetPropInt(gauge, "Nothing", &i);
  int again = GetPropInt(gauge, "nothing", &i);
  Say("nothing: %d %d, left %d; no out %d; nil object %d\n", ok, again, i, GetPropInt(gauge, "Width", 0),
      GetPropInt(0, "Width", &i));
  return report;
}

/* An accessor by its entry name, as the resolver answers the generic ones. */
static const char* AccessorName(void* code) {
  static const char* const names[] = {"intGetter",    "intSetter",    "doubleGetter", "doubleSetter", "byteGetter",
                                      "byteSetter",   "stringGetter", "stringSetter", "objGetter",    "objSetter"};
  if (!code) return "nil";
  for (size_t n = 0; n < sizeof names / sizeof names[0]; ++n)
    if (resolve(names[n]) == code) return names[n];
  return "other";
}

/* Takes over the caller's reference: the text is printed and then unlocked, so the caller must not
   use it afterwards. */
static void SayDeclaration(VORNstring* text) {
  Say("%s", StringGetCString(text));
  UnlockString(text);
}

const char* callbacks_reflection(VORNclass* cls) {
  Begin();
  int methods = CountMethods(cls);
  Say("%d methods\n", methods);
  for (int n = 0; n < methods; ++n) {
    void* code = 0;
    /* Set to nil on each turn, so a call that fails cannot leave the text already unlocked on the
       turn before. */
    VORNstring* text = 0;
    int ok = GetMethod(cls, n, &code, &text);
    Say("  %d %s ", ok, code ? "code" : "nil");
    SayDeclaration(text);
    Say("\n");
  }
  /* The address 1 is only a marker and is never followed. Indexes run from 0 to methods - 1, so
     methods itself is the first one past the end; neither bad index may write to the outputs. */
  void* code = (void*)1;
  VORNstring* text = 0;
  int past = GetMethod(cls, methods, &code, &text);
  int negative = GetMethod(cls, -1, &code, &text);
  Say("past the end %d, negative %d, untouched %s\n", past, negative, code == (void*)1 && !text ? "yes" : "no");
  int properties = CountProperties(cls);
  Say("%d properties\n", properties);
  for (int n = 0; n < properties; ++n) {
    void *getter = 0, *setter = 0;
    int parameter = -1;
    text = 0;
    int ok = GetProperty(cls, n, &getter, &setter, &parameter, &text);
    Say("  %d %s %s %d ", ok, AccessorName(getter), AccessorName(setter), parameter);
    SayDeclaration(text);
    Say("\n");
  }
  Say("past the end %d, nil class %d\n", GetProperty(cls, properties, 0, 0, 0, 0), CountProperties(0));
  return report;
}

/* The declarations of a class's methods and properties, one a line, for a class
   too large to print whole. */
const char* callbacks_declarations(VORNclass* cls) {
  Begin();
  for (int n = 0, count = CountMethods(cls); n < count; ++n) {
    VORNstring* text = 0;
    /* The line end is written even when a call fails, so the line number still gives the index. */
    if (GetMethod(cls, n, 0, &text)) SayDeclaration(text);
    Say("\n");
  }
  for (int n = 0, count = CountProperties(cls); n < count; ++n) {
    VORNstring* text = 0;
    if (GetProperty(cls, n, 0, 0, 0, &text)) SayDeclaration(text);
    Say("\n");
  }
  return report;
}

/* Looks up each prototype on the object: the address found, or nil. */
void* callbacks_load_object_method(VORNobject* object, const char* prototype) {
  return LoadObjectMethod(object, prototype);
}
void* callbacks_load_global_method(const char* module, const char* prototype) {
  return LoadGlobalMethod(module, prototype);
}

/* Methods found by prototype, called as compiled code would call them. */
const char* callbacks_method_calls(VORNobject* gauge) {
  /* Each pointer type has to match its prototype by hand: the object comes first, a ByRef Integer
     is a pointer to int, and a string result carries a reference that is unlocked at the end. A
     method not found prints -1 or leaves its value as it was. */
  Begin();
  int (*count)(VORNobject*) = LoadObjectMethod(gauge, "Function Count() As Integer");
  /* Asks for the superclass's own Count, and spells the result type Int32 where the line above has
     Integer. */
  int (*superCount)(VORNobject*) = LoadObjectMethod(gauge, "Super.Count() as Int32");
  void (*bump)(VORNobject*, int*) = LoadObjectMethod(gauge, "Bump(ByRef amount As Integer)");
  VORNstring* (*describe)(VORNobject*) = LoadObjectMethod(gauge, "describe() as string");
  /* The module name is one that should not exist, which shows whether the search for a global
     method depends on it. */
  int (*len)(VORNstring*) = LoadGlobalMethod("NoSuchModule", "Len(s As String) As Integer");
  Say("count %d, super count %d", count ? count(gauge) : -1, superCount ? superCount(gauge) : -1);
  int n = 5;
  if (bump) bump(gauge, &n);
  Say(", bumped %d", n);
  VORNstring* text = describe ? describe(gauge) : 0;
  Say(", described %s (refs %d)", StringGetCString(text), Refs(text));
  VORNstring* word = BuildString("four", 4);
  Say(", len %d\n", len ? len(word) : -1);
  UnlockString(word);
  UnlockString(text);
  return report;
}

/* One plug-in's worth of traffic on what it is handed: everything it is handed
   out it gives back, everything it locks it unlocks. The object may have the
   properties Label and Shape. */
void callbacks_ledger_round(VORNobject* object, VORNstring* text) {
  /* The test can compare counts before and after a round, so each reference taken here is released
     by one unlock below. A call added here needs its own release. */
  LockObject(object);
  LockObject(0);
  VORNstring* mine = LockString(text);
  VORNstring* built = BuildString("ledger&&", 8);
  VORNstring* converted = ConvertString(built, 0x0201);
  VORNstring* copy = LockString(converted);
  /* May put another record in copy and release the one it held. The unlock of copy below then
     releases whichever record is there, while converted keeps its own reference. */
  StripAmpersands(&copy);
  VORNobject* folder = ProjectFolder();
  (void)StringGetCString(mine);
  (void)StringGetPString(copy);
  VORNstring* label = 0;
  VORNobject *shape = 0, *itself = 0;
  /* The object may lack the property, so only a read that worked has something to unlock. */
  if (GetPropString(object, "Label", &label)) UnlockString(label);
  if (GetPropObject(object, "Shape", &shape)) UnlockObject(shape);
  if (GetPropObject(object, "Value", &itself)) UnlockObject(itself);
  /* The property has to take its own reference, as copy is unlocked right after. The label stays
     set when the round is over. */
  SetPropString(object, "Label", copy);
  UnlockObject(folder);
  UnlockString(copy);
  UnlockString(converted);
  UnlockString(built);
  UnlockString(mine);
  UnlockObject(object);
  UnlockObject(0);
}

int callbacks_get_int(VORNobject* object, const char* name, int* out) { return GetPropInt(object, name, out); }

/* The plug-in's own class: dial is a CallbacksDial, fine a CallbacksFineDial,
   unrelated an object of neither. Each line shows what the callbacks answered
   and, where a default accessor wrote, what lies in the plug-in's data. */
const char* callbacks_own_class_table(VORNobject* dial, VORNobject* fine, VORNobject* unrelated) {
  Begin();
  /* The class's own data starts dataOffset bytes into the object. Turns lies at 0 in it, so
     reading an int there goes round the callbacks and shows what the default setter stored. */
  char* data = (char*)dial + callbacks_dial.dataOffset;
  int i = -1, ok;
  double d = -1;
  ok = SetPropInt(dial, "turns", 42);
  int readInt = GetPropInt(dial, "TURNS", &i);
  int readDouble = GetPropDouble(dial, "Turns", &d);
  Say("turns: set %d, int %d %d, double %d %.1f, data %d\n", ok, readInt, i, readDouble, d, *(int*)data);

  /* Gain starts right behind Turns, so a write at the wrong place or of the wrong width would show
     as a Turns other than 42. */
  ok = SetPropDouble(dial, "Gain", -2.9);
  i = -1;
  readInt = GetPropInt(dial, "gain", &i);
  d = -1;
  readDouble = GetPropDouble(dial, "gain", &d);
  Say("gain -2.9: set %d, as int %d %d, double %d %.2f, turns still %d\n", ok, readInt, i, readDouble, d,
      *(int*)data);

  VORNstring* text = BuildString("knob", 4);
  ok = SetPropString(dial, "Title", text);
  VORNstring* back = 0;
  int readText = GetPropString(dial, "title", &back);
  i = -1;
  int titleAsInt = GetPropInt(dial, "Title", &i);
  Say("title: set %d, read %d %s, refs %d; as int %d %d; string into turns %d\n", ok, readText,
      StringGetCString(back), Refs(text), titleAsInt, i, SetPropString(dial, "Turns", text));
  UnlockString(back);
  UnlockString(text);
  /* Setting nil makes the property let go of the text before the table ends. */
  SetPropString(dial, "Title", 0);

  unsigned char b = 0;
  ok = SetPropBoolean(dial, "Lit", 1);
  int readBool = GetPropBool(dial, "lit", &b);
  i = -1;
  int boolAsInt = GetPropInt(dial, "Lit", &i);
  Say("lit: set %d, read %d %d, as int %d %d\n", ok, readBool, b, boolAsInt, i);

  i = -1;
  /* Counts from 0 again, so the number printed belongs to the single read below. */
  serialReads = 0;
  ok = GetPropInt(dial, "Serial", &i);
  int written = SetPropInt(dial, "Serial", 7);
  Say("serial, read-only: read %d %d (getter ran %d), set %d\n", ok, i, serialReads, written);

  i = -1;
  ok = GetPropInt(dial, "Scaled", &i);
  /* The setter's own record shows what arrived: parameter 0 from the property record and the value
     7. */
  written = SetPropInt(dial, "Scaled", 7);
  Say("scaled, own accessors: read %d %d, set %d (parameter %d, value %d)\n", ok, i, written, scaledParameter,
      scaledValue);

  VORNobject* got = 0;
  /* Peer is declared as CallbacksDial, so an object of its subclass has to be accepted. */
  int withFine = SetPropObject(dial, "Peer", fine);
  int readPeer = GetPropObject(dial, "peer", &got);
  Say("peer: fine %d, read %d %s", withFine, readPeer, got == fine ? "fine" : "WRONG");
  UnlockObject(got);
  int withUnrelated = SetPropObject(dial, "Peer", unrelated);
  /* Nil is set right after the unrelated object without a read between, so only the returned flag
     tells whether that object was refused. */
  int withNil = SetPropObject(dial, "Peer", 0);
  got = unrelated;
  GetPropObject(dial, "Peer", &got);
  Say(", unrelated %d, nil %d (%s)\n", withUnrelated, withNil, got ? "WRONG" : "nil");

  /* The subclass: its own property and those it inherits, in its own object. */
  char* fineData = (char*)fine + callbacks_fine_dial.dataOffset;
  /* Keeps the dial's Turns, so that writing 9 to the inherited property of fine can be shown not
     to reach the other object. */
  int step = -1, turns = -1, before = *(int*)data;
  ok = SetPropInt(fine, "Step", 3);
  GetPropInt(fine, "step", &step);
  int inherited = SetPropInt(fine, "Turns", 9);
  GetPropInt(fine, "Turns", &turns);
  Say("fine: step %d %d (data %d), inherited turns %d %d, dial's turns %s\n", ok, step, *(int*)fineData, inherited,
      turns, *(int*)data == before ? "untouched" : "WRONG");

  i = -1;
  /* Step exists only in the subclass, so a dial must not find it. The same i goes through both
     failed reads and should still be -1. */
  ok = GetPropInt(dial, "Step", &i);
  int absent = GetPropInt(dial, "Absent", &i);
  Say("step of a dial %d, absent %d, left %d\n", ok, absent, i);
  return report;
}

/* ---- Printed for an application that carries the plug-in ---- */

static void Print(const char* text) {
  fputs(text, stdout);
  /* Flushed after each table, so what was printed survives if a later call ends the program. */
  fflush(stdout);
}

/* The order matters: the first list must be printed before callbacks_resolve_members empties it,
   and each report before the next table overwrites it. */
static void PrintValues(void) {
  Print(callbacks_missing());
  Print(callbacks_resolve_members());
  Print(callbacks_string_table());
  Print(callbacks_state_table());
}

/* An object of the application's class Meter: Width (i4) and a method Count. */
static void PrintMembers(VORNobject* meter) {
  Begin();
  int ok = SetPropInt(meter, "width", 300), width = -1, count = -1;
  GetPropInt(meter, "WIDTH", &width);
  /* Count is a method, read here by name as if it were a property; further down it is called
     through its address. */
  GetPropInt(meter, "Count", &count);
  Say("width set %d, read %d; count %d\n", ok, width, count);
  int (*method)(VORNobject*) = LoadObjectMethod(meter, "Count() As Integer");
  int (*len)(VORNstring*) = LoadGlobalMethod("", "Len(s As String) As Integer");
  VORNstring* word = BuildString("meter", 5);
  Say("method %d, len %d\n", method ? method(meter) : -1, len ? len(word) : -1);
  UnlockString(word);
  /* Has to come before the reflection table, which empties the same buffer. */
  Print(report);
  /* Takes the class pointer from the second word of the object, so this line depends on the
     object's layout. */
  Print(callbacks_reflection(((VORNclass**)meter)[1]));
}
