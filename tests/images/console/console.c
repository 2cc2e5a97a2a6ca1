/* The console application classes and standard streams as an image sees them:
   their members and the entry points behind them, the console application
   object, and the inert streams of the desktop host. */
#include "vqruntime.h"

/* Prints a plain-text report on the console classes, the console application object and the
   standard streams. ImageMain starts the runtime, fills gEntries, and then has Describe look up
   each class by name and print its tables. EntryName turns the code addresses found there back
   into function names by searching gEntries, so FillEntries has to run before the first Describe.
   The rest of ImageMain makes real objects, calls the entry points on them and prints what comes
   back. */
extern int printf(const char* format, ...);

extern void ConsoleApplicationInitializer(struct Object* app);
extern int DaemonizeApp(struct Object* app);
extern void YieldToNextThread(void);
extern struct Object* VORNGetCurrentThread(void);
extern stringStorage* RuntimeStdInputReadLine(struct Object* stream);
extern stringStorage* RuntimeStdInputRead(struct Object* stream, int count, struct Object* encoding);
extern int RuntimeStdInputEof(struct Object* stream);
extern int RuntimeStdInputError(struct Object* stream);
extern struct Object* RuntimeStdInputAsSocket(struct Object* stream);
extern void RuntimeStdOutputStreamWrite(struct Object* stream, stringStorage* text);
extern void RuntimeStdOutputStreamWriteLine(struct Object* stream, stringStorage* text);
extern void RuntimeStdOutFlush(struct Object* stream);
extern int RuntimeStdOutputError(struct Object* stream);
extern struct Object* RuntimeStdOutputAsSocket(struct Object* stream);
extern void RuntimeConsolePrint(stringStorage* text);
extern stringStorage* RuntimeConsoleInput(void);
extern struct Object* RuntimeGetStdIn(void);
extern struct Object* RuntimeGetStdOut(void);
extern struct Object* RuntimeGetStdErr(void);
extern void RuntimeRegisterConsoleAppObject(struct Object* app, int service);
extern void RuntimeDoEvents(struct Object* app, int milliseconds);
extern void ApplicationAddPollableObject(struct Object* app, struct Object* item);
extern void ApplicationRemovePollableObject(struct Object* app, struct Object* item);
extern void AppSleepCurrentThread(struct Object* app, int milliseconds);
extern struct Object* AppFolderItemGetter(struct Object* app, int parameter);

VQ_STRING(kConsoleApplication, "ConsoleApplication");
VQ_STRING(kServiceApplication, "ServiceApplication");
VQ_STRING(kStandardInputStream, "StandardInputStream");
VQ_STRING(kStandardOutputStream, "StandardOutputStream");
VQ_STRING(kMyConsole, "MyConsole");
VQ_STRING(kText, "x");

/* Describe indexes the class's properties table as an array of these, so the order and size of the
   fields have to match what the runtime stores there. */
struct Property {
  stringStorage* name;
  int parameter;
  void* getter;
  void* setter;
};

/* The name is the string literal made by ENTRY, so it lasts for the whole run and needs no
   release. */
struct Entry {
  void* code;
  const char* name;
};
/* Filled by code: an image's data holds no addresses. */
static struct Entry gEntries[24];
/* Both the next free slot and the number of valid entries. FillEntries uses 18 of the 24 slots and
   ENTRY checks no bound, so enlarge the array before adding a 25th. */
static unsigned gEntryCount;
/* The comma fixes the order: the address goes in at the current index, then the name at the same
   index, and only then does the count rise. #f spells the function's name as text. */
#define ENTRY(f) (gEntries[gEntryCount].code = (void*)f, gEntries[gEntryCount++].name = #f)
/* Appends from the current count, so call it just once: a second run would need 36 slots. */
static void FillEntries(void) {
  ENTRY(DaemonizeApp);
  ENTRY(RuntimeDoEvents);
  ENTRY(ApplicationAddPollableObject);
  ENTRY(ApplicationRemovePollableObject);
  ENTRY(AppSleepCurrentThread);
  ENTRY(AppFolderItemGetter);
  ENTRY(YieldToNextThread);
  ENTRY(VORNGetCurrentThread);
  ENTRY(RuntimeStdInputReadLine);
  ENTRY(RuntimeStdInputRead);
  ENTRY(RuntimeStdInputEof);
  ENTRY(RuntimeStdInputError);
  ENTRY(RuntimeStdInputAsSocket);
  ENTRY(RuntimeStdOutputStreamWrite);
  ENTRY(RuntimeStdOutputStreamWriteLine);
  ENTRY(RuntimeStdOutFlush);
  ENTRY(RuntimeStdOutputError);
  ENTRY(RuntimeStdOutputAsSocket);
}

/* Searches by address. Null is answered first as "none", and an address missing from the table
   gives fixed words instead of a number that could differ between runs. */
static const char* EntryName(void* code) {
  if (!code) return "none";
  for (unsigned i = 0; i < gEntryCount; ++i)
    if (gEntries[i].code == code) return gEntries[i].name;
  return "another function";
}

/* The looked-up class is used without a null test, so the name must belong to a class the runtime
   knows. */
static void Describe(stringStorage* name) {
  struct Class* c = RuntimeLookupClass(name);
  printf("%s: super %s, instance %d bytes, %d interface(s)\n", VQ_TEXT(c->name),
         c->super ? VQ_TEXT(c->super->name) : "none", c->instanceSize, c->interfaceCount);
  for (int i = 0; i < c->interfaceCount; ++i) printf("  implements %s\n", VQ_TEXT(c->interfaces[i].interfaceClass->name));
  /* Tables are walked by their counts, so an empty one prints no lines. */
  for (int i = 0; i < c->eventCount; ++i) printf("  event %s\n", VQ_TEXT(c->events[i].name));
  for (int i = 0; i < c->namedMethodCount; ++i)
    printf("  method %s -> %s\n", VQ_TEXT(c->namedMethods[i].signature), EntryName(c->namedMethods[i].code));
  struct Property* properties = c->properties;
  for (int i = 0; i < c->propertyCount; ++i)
    printf("  property %s -> %s%s\n", VQ_TEXT(properties[i].name), EntryName(properties[i].getter),
           properties[i].setter ? " with a setter" : "");
}

/* Numbers the releases in the order they happen, not the order of creation; the first prints 1. */
static int gReleased;
static void Released(struct Object* app) { printf("  console application %d released\n", ++gReleased); }

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  FillEntries();
  Describe(VQ_STR(kConsoleApplication));
  Describe(VQ_STR(kServiceApplication));
  Describe(VQ_STR(kStandardInputStream));
  Describe(VQ_STR(kStandardOutputStream));

  printf("console application objects:\n");
  struct Class* mine = VQSubclass(RuntimeLookupClass(VQ_STR(kConsoleApplication)), VQ_STR(kMyConsole));
  /* Set before either object exists, so the place of each "released" line in the output shows
     which call let that object go. */
  mine->destructor = Released;
  struct Object* first = RuntimeNewObject(mine);
  /* Gives up this function's own reference. Reading refCount next relies on another holder keeping
     the object alive, and a count of 1 is that holder's reference. */
  RuntimeUnlockObject(first);
  printf("  the first is held as the console application: %s\n", first->refCount == 1 ? "yes" : "no");
  struct Object* second = RuntimeNewObject(mine);
  printf("  Daemonize: %d\n", DaemonizeApp(second));
  RuntimeUnlockObject(second);
  RuntimeRegisterConsoleAppObject(0, 1);

  printf("standard streams:\n");
  struct Object* in = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kStandardInputStream)));
  struct Object* out = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kStandardOutputStream)));
  RuntimeStdOutputStreamWriteLine(out, VQ_STR(kText));
  RuntimeStdOutputStreamWrite(out, VQ_STR(kText));
  RuntimeStdOutFlush(out);
  RuntimeConsolePrint(VQ_STR(kText));
  printf("  WriteError %d, as a socket %s\n", RuntimeStdOutputError(out), RuntimeStdOutputAsSocket(out) ? "yes" : "nil");
  /* The three reads are separate statements because C leaves the order of evaluating printf's
     arguments open; this way they run as ReadLine, Read, console input. */
  stringStorage* line = RuntimeStdInputReadLine(in);
  stringStorage* read = RuntimeStdInputRead(in, 10, 0);
  stringStorage* typed = RuntimeConsoleInput();
  printf("  ReadLine \"%s\", Read \"%s\", console input \"%s\"\n", StringToCString(line), StringToCString(read),
         StringToCString(typed));
  printf("  EOF %d, ReadError %d, as a socket %s\n", RuntimeStdInputEof(in), RuntimeStdInputError(in),
         RuntimeStdInputAsSocket(in) ? "yes" : "nil");
  printf("  StdIn, StdOut, StdErr: %s %s %s\n", RuntimeGetStdIn() ? "object" : "nil",
         RuntimeGetStdOut() ? "object" : "nil", RuntimeGetStdErr() ? "object" : "nil");
  /* The streams are let go only here, since the calls above still use them. */
  RuntimeUnlockObject(in);
  RuntimeUnlockObject(out);
  printf("done\n");
  return 0;
}
