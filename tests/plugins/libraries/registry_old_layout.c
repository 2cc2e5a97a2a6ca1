/* A plug-in of the first interface version: it never sets its version, hands
   over an exports table (12-byte entries, the function in the second word),
   registers a global method and a control in the first layouts by export
   index, and offers a class and a control of layouts it may not use. */
#include "plugin_records.h"

typedef void (*RegisterRecord)(void* record);

static int One(void* self, int x) { (void)self; return x + 1; }
static int Two(void* self, int x) { (void)self; return x + 2; }
static int Three(void* self, int x) { (void)self; return x + 3; }
static int OldGlobal(int x) { return x + 100; }

static struct {
  int kind;
  proc function;
  int unused;
} exports[] = {{0, (proc)One, 0}, {0, (proc)Two, 0}, {0, (proc)Three, 0}, {0, (proc)OldGlobal, 0}};

static struct {
  int exportIndex;
  const char* declaration;
} globalMethod = {3, "OldGlobal(x As Integer) As Integer"};

struct OldProperty {
  int word0;
  const char* name;
  const char* type;
  unsigned flags;
  int offset;
};
struct OldMethod {
  int exportIndex;
  const char* declaration;
};
static struct OldProperty oldProperties[] = {{0, "Width", "Integer", 0, 0}, {0, "Caption", "String", 1, 4}};
static struct OldMethod oldMethods[] = {
    {0, "One(x As Integer) As Integer"}, {1, "Two(x As Integer) As Integer"}, {2, "Three(x As Integer) As Integer"}};
struct {
  int version;
  const char* name;
  int dataSize;
  unsigned flags;
  int words[2];
  struct OldProperty* properties;
  int propertyCount;
  struct OldMethod* methods;
  int methodCount;
  void* events;
  int eventCount;
  void* behaviour;
  int dataOffset;
} registry_old_control = {1, "OldControl", 8, 0, {0, 0}, oldProperties, 2, oldMethods, 3, 0, 0, 0, 0};

/* Global methods this version may not offer: records of the later layout (code
   first, then a setter of -1 or 0), and an index far past the exports table. */
static int LaterLayoutGlobal(int x) { return x + 200; }
static struct Method16 laterLayoutGlobals[] = {
    {(proc)LaterLayoutGlobal, DEFAULT_ACCESSOR, "LaterDefault(x As Integer) As Integer", 0},
    {(proc)LaterLayoutGlobal, 0, "LaterNone(x As Integer) As Integer", 0}};
static struct {
  int exportIndex;
  const char* declaration;
} farIndexGlobal = {1 << 24, "FarIndex(x As Integer) As Integer"};

static struct ControlRecord versionTwo = {2, "VersionTwoControl", 4, 0, {0}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
struct ClassRecord registry_ignored_class = {7, "IgnoredClass", 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0},
                                             0, 0, 0, 0};

void VORNPluginMain(Resolver resolve) {
  ((void (*)(void*))resolve("RegisterPluginExports"))(exports);
  ((RegisterRecord)resolve("PluginRegisterMethod"))(&globalMethod);
  ((RegisterRecord)resolve("PluginRegisterMethod"))(&laterLayoutGlobals[0]);
  ((RegisterRecord)resolve("PluginRegisterMethod"))(&laterLayoutGlobals[1]);
  ((RegisterRecord)resolve("PluginRegisterMethod"))(&farIndexGlobal);
  ((RegisterRecord)resolve("PluginRegisterControl"))(&registry_old_control);
  ((RegisterRecord)resolve("PluginRegisterControl"))(&versionTwo);
  ((RegisterRecord)resolve("PluginRegisterClass"))(&registry_ignored_class);
}
