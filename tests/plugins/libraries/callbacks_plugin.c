/* A plug-in that exercises the runtime's callbacks the way a plug-in does: it
   finds every callback through the resolver its main function receives, runs
   tables of calls and prints what it saw, one line per case, into a text the
   test compares. Functions that the test calls directly take and hand out
   objects and strings under the plug-in interface's reference rules. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

typedef struct VORNstring VORNstring; /* refCount is the first word */
typedef struct VORNobject VORNobject;

static void* (*resolve)(const char* name);
static char report[8192];
static size_t reportLength;
static char missing[1024];

static void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsnprintf(report + reportLength, sizeof report - reportLength, format, args);
  va_end(args);
  if (n > 0 && reportLength + (size_t)n < sizeof report) reportLength += (size_t)n;
}

static void* Need(const char* name) {
  void* code = resolve(name);
  if (!code && strlen(missing) + strlen(name) + 2 < sizeof missing) {
    strcat(missing, name);
    strcat(missing, " ");
  }
  return code;
}

static int Refs(VORNstring* s) { return s ? *(int*)s : 0; }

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

void VORNPluginMain(void* (*resolver)(const char* name)) {
  resolve = resolver;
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

static const char* Begin(void) {
  reportLength = 0;
  report[0] = 0;
  return report;
}

const char* callbacks_string_table(void) {
  Begin();
  const char* c = StringGetCString(0);
  const unsigned char* p = StringGetPString(0);
  Say("empty: cstring %s, pstring %s\n", c && !*c ? "zero byte" : "WRONG", p && !*p ? "zero length" : "WRONG");
  Say("build 0: %s, build -1: %s\n", BuildString("x", 0) ? "WRONG" : "nil", BuildString("x", -1) ? "WRONG" : "nil");

  VORNstring* hello = BuildString("hello", 5);
  Say("hello: %s, length byte %d, refs %d\n", StringGetCString(hello), StringGetPString(hello)[0], Refs(hello));
  Say("encodings: nil %x, built %x", GetEncoding(0), GetEncoding(hello));
  SetEncoding(hello, 0x08000100);
  SetEncoding(0, 0x08000100);
  Say(", set %x\n", GetEncoding(hello));
  VORNstring* locked = LockString(hello);
  Say("lock answers %s, refs %d", locked == hello ? "it" : "WRONG", Refs(hello));
  UnlockString(hello);
  Say(" then %d\n", Refs(hello));
  UnlockString(hello);
  UnlockString(0);

  char bytes[300];
  for (int i = 0; i < 300; ++i) bytes[i] = (char)('a' + i % 26);
  VORNstring* long_ = BuildString(bytes, 300);
  p = StringGetPString(long_);
  c = StringGetCString(long_);
  Say("300 bytes: length byte %d, bytes after it %s, cstring length %d\n", p[0],
      memcmp(p + 1, bytes, 300) == 0 ? "all" : "WRONG", (int)strlen(c));
  UnlockString(long_);

  static const struct {
    const char* text;
  } strips[] = {{"&Word"}, {"a&&b"}, {"plain"}, {"end&"}};
  for (size_t i = 0; i < sizeof strips / sizeof strips[0]; ++i) {
    VORNstring* old = BuildString(strips[i].text, (int)strlen(strips[i].text));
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
  StripAmpersands(&nothing);
  StripAmpersands(0);
  Say("strip nil: %s\n", nothing ? "WRONG" : "nil");

  VORNstring* e = BuildString("\xC3\xA9", 2);
  SetEncoding(e, 0x08000100);
  VORNstring* latin = ConvertString(e, 0x0201);
  const unsigned char* lp = StringGetPString(latin);
  Say("convert: length %d, byte %X, encoding %x, refs %d, argument refs %d\n", lp[0], lp[1], GetEncoding(latin),
      Refs(latin), Refs(e));
  UnlockString(latin);
  UnlockString(e);
  Say("font encoding %x\n", FontEncoding("Helvetica"));
  return report;
}

static int taskRuns;
static void CountTask(void* data) {
  (void)data;
  ++taskRuns;
}

const char* callbacks_state_table(void) {
  Begin();
  double version = GetVersion();
  Say("version %.2f exact %s\n", version, version == 2007.02 ? "yes" : "no");
  Say("in runtime %d, in debug mode %d\n", InRuntime(), InDebugMode());
  unsigned before = GetStackLimit();
  SetStackLimit(300000);
  Say("stack limit %u, then %u", before, GetStackLimit());
  SetStackLimit(before);
  Say(", restored %u\n", GetStackLimit());

  /* A long plug-in loop that yields: the task it registered runs meanwhile. */
  taskRuns = 0;
  int id = RegisterTask(CountTask, 0, 0);
  int turns = 0;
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

/* One plug-in's worth of traffic on what it is handed: everything it is handed
   out it gives back, everything it locks it unlocks. */
void callbacks_ledger_round(VORNobject* object, VORNstring* text) {
  LockObject(object);
  LockObject(0);
  VORNstring* mine = LockString(text);
  VORNstring* built = BuildString("ledger&&", 8);
  VORNstring* converted = ConvertString(built, 0x0201);
  VORNstring* copy = LockString(converted);
  StripAmpersands(&copy);
  VORNobject* folder = ProjectFolder();
  (void)StringGetCString(mine);
  (void)StringGetPString(copy);
  UnlockObject(folder);
  UnlockString(copy);
  UnlockString(converted);
  UnlockString(built);
  UnlockString(mine);
  UnlockObject(object);
  UnlockObject(0);
}
