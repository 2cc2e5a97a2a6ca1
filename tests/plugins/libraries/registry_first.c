/* The first of two registering plug-ins: class PlugB names as its super class
   PlugC, which only the later plug-in registers; beside it a class of the
   first record layout, a class named like a built-in one, an interface, an
   extension, a module, a global method, a control, a data source and a
   background task. Every function answers something the test can recognise.
   Built with REGISTRY_FAULTS it also holds what the runtime reports: a
   duplicate event, a method whose function is -1, and a property entry name
   that the class and its extension give different code. */
#include "plugin_records.h"

/* Builds a set of static records whose entries pair a declaration text with a small function, then
   has the main function resolve each registration call by name and pass it a record's address. The
   records have static storage, so the pointers stay valid after the main function returns. A
   background task runs beside them and shares its run count and id with the accessor functions,
   while records and accessors without static can be reached by symbol from outside the library. */
typedef void (*RegisterRecord)(void* record);

/* The instance functions take self first and ignore it, so one function can serve several records.
   Their answers tell them apart: for x = 5, Twice gives 10, Thrice 15 and Negate -5. */
static int Twice(void* self, int x) { (void)self; return 2 * x; }
static int Thrice(void* self, int x) { (void)self; return 3 * x; }
static int Negate(void* self, int x) { (void)self; return -x; }
/* Add and Global take no self, because module and global methods have no instance; Global(5) gives
   1005. */
static int Add(int a, int b) { return a + b; }
static int Global(int x) { return x + 1000; }
static int LabelGetter(void* self, int parameter) { (void)self; (void)parameter; return 11; }
__attribute__((unused)) static int ExtensionLabelGetter(void* self, int parameter) { (void)self; (void)parameter; return 22; }
static void PingHandler(void* self) { (void)self; }
/* Index 6 of 4-byte ints is byte 24 of the instance. The position is fixed here and not taken from
   the record, so it does not follow a change in the layout. */
static void Construct(void* self) { ((int*)self)[6] = 77; }
static void TwiceSetter(void* self, int x, int value) { (void)self; (void)x; (void)value; }
/* The length comes back disguised as a pointer, so a length of 5 gives the address 5. The result
   is a number to compare and must not be dereferenced. */
static void* OpenSource(const void* data, int length) { (void)data; return (void*)(long)length; }

static int taskRuns;
static int taskId;
static void (*unregisterTask)(int id);
/* Runs one and two only count. The third gives up the task's id and then does so again, so the
   second call passes an id that is already unregistered. The test is for exactly 3, so a later run
   would not unregister again but would still raise the count to 4 and show up in the accessors. */
static void Task(void* data) {
  (void)data;
  if (++taskRuns == 3) {
    unregisterTask(taskId);
    unregisterTask(taskId);
  }
}
int registry_task_runs(void) { return taskRuns; }
static int TaskRunsGlobal(void) { return taskRuns; }
int registry_task_id(void) { return taskId; }

/* With default accessors the parameter is the byte offset in the instance's data: Count takes 0 to
   3, Ratio 4 to 11 and Cursor 12 to 15, which fills the 16 bytes registry_b declares. Label has a
   getter of its own and no setter. */
static struct Property bProperties[] = {
    {0, "Count", "Integer", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 0, {0}},
    {0, "Ratio", "Double", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 4, {0}},
    {0, "Label", "String", 2, (proc)LabelGetter, 0, 0, {0}},
    {0, "Cursor", "DatabaseCursor", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 12, {0}},
    {0, "Lost", "NoSuchType", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 0, {0}},
};
/* The setter word appears in three forms here: a real function, -1 and 0. */
static struct Method16 bMethods[] = {
    {(proc)Twice, (proc)TwiceSetter, "Twice(x As Integer) As Integer", 0},
    {(proc)Negate, (proc)-1, "Negate(x As Integer) As Integer", 0},
    {(proc)Negate, 0, "Broken(x As Nothing)", 0},
};
#ifdef REGISTRY_FAULTS
static struct Event bEvents[] = {{"Changed(value As Integer)", 0}, {"Changed(again As Integer)", 0}};
#else
static struct Event bEvents[] = {{"Changed(value As Integer)", 0}};
#endif
static struct EventInstance bHandlers[] = {{"Ping", (proc)PingHandler}};
/* The interface list is one comma-separated string. IPlug is registered after this class, and
   Timer is also the name of a class registered below. */
struct ClassRecord registry_b = {7, "PlugB", "PlugC", 16, 0, (proc)Construct, 0, bProperties, COUNT(bProperties),
                                 bMethods, COUNT(bMethods), bEvents, COUNT(bEvents), bHandlers, COUNT(bHandlers),
                                 "IPlug, Timer, NoSuchInterface", {0}, 0, 0, 0, 0};

/* Record version 6: 12-byte method records. */
static struct Method12 oldMethods[] = {{(proc)Twice, 0, "Twice(x As Integer) As Integer"},
                                       {(proc)Thrice, 0, "Thrice(x As Integer) As Integer"}};
static struct Property oldProperties[] = {{0, "Value", "Integer", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 0, {0}}};
struct ClassRecord registry_old = {6, "PlugOld", "", 4, 0, 0, 0, oldProperties, 1, oldMethods, COUNT(oldMethods),
                                   0, 0, 0, 0, 0, {0}, 0, 0, 0, 0};

struct ClassRecord registry_timer = {7, "Timer", 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0}, 0, 0, 0, 0};

static struct Method16 interfaceMethods[] = {{(proc)Twice, 0, "Twice(x As Integer) As Integer", 0}};
static struct InterfaceRecord plugInterface = {7, "IPlug", interfaceMethods, 1};

static struct Property extensionProperties[] = {
    {0, "Probe", "Integer", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 4, {0}},
#ifdef REGISTRY_FAULTS
    {0, "Label", "String", 0, (proc)ExtensionLabelGetter, 0, 0, {0}},
#endif
};
static struct Method16 extensionMethods[] = {{(proc)Thrice, 0, "Thrice(x As Integer) As Integer", 0}};
static struct ClassRecord extension = {7, "PlugB", 0, 0, 0, 0, 0, extensionProperties, COUNT(extensionProperties),
                                       extensionMethods, 1, 0, 0, 0, 0, 0, {0}, 0, 0, 0, 0};
static struct ClassRecord systemExtension = {7, "SystemClass", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0},
                                             0, 0, 0, 0};

static struct Method16 moduleMethods[] = {
    {(proc)Add, 0, "Add(a As Integer, b As Integer) As Integer", 0},
#ifdef REGISTRY_FAULTS
    {(proc)-1, 0, "Missing()", 0},
#endif
};
/* Global doubles as a getter here; given the entry's parameter, 0, as its x, it answers 1000. */
static struct Property moduleProperties[] = {{0, "Version", "Integer", 0, (proc)Global, 0, 0, {0}}};
static struct ModuleRecord module = {7, "PlugModule", moduleMethods, COUNT(moduleMethods), {0}, moduleProperties, 1};

static struct Method16 globalMethod = {(proc)Global, (proc)-1, "PlugGlobal(x As Integer) As Integer", 0};
static struct Method16 taskRunsMethod = {(proc)TaskRunsGlobal, (proc)-1, "PlugTaskRuns() As Integer", 0};

static struct Property controlProperties[] = {{0, "Shade", "Integer", 1, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 0, {0}},
                                              {0, "Title", "String", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 4, {0}}};
static struct Method16 controlMethods[] = {{(proc)Twice, 0, "Twice(x As Integer) As Integer", 0}};
/* All 26 slots stay null, so this control supplies no callbacks. */
static void* behaviour[26];
struct ControlRecord registry_control = {7, "PlugControl", 8, 0x4, {0}, controlProperties, COUNT(controlProperties),
                                         controlMethods, 1, 0, 0, behaviour, 0, 0, 0, "IPlug"};

void VORNPluginMain(Resolver resolve) {
  ((void (*)(int))resolve("RegisterPluginVersion"))(4);
  ((RegisterRecord)resolve("PluginRegisterClass"))(&registry_b);
  ((RegisterRecord)resolve("PluginRegisterClass"))(&registry_old);
  ((RegisterRecord)resolve("PluginRegisterClass"))(&registry_timer);
  ((RegisterRecord)resolve("PluginRegisterInterface"))(&plugInterface);
  ((RegisterRecord)resolve("PluginRegisterClassExtension"))(&extension);
  ((RegisterRecord)resolve("PluginRegisterClassExtension"))(&systemExtension);
  ((RegisterRecord)resolve("PluginRegisterModule"))(&module);
  ((RegisterRecord)resolve("PluginRegisterMethod"))(&globalMethod);
  ((RegisterRecord)resolve("PluginRegisterMethod"))(&taskRunsMethod);
  ((RegisterRecord)resolve("PluginRegisterControl"))(&registry_control);
  ((void (*)(const char*, void*))resolve("RegisterDataSource"))("PlugEngine", (void*)OpenSource);
  /* Resolved before the task is registered, because Task calls through this pointer and would
     otherwise jump to null. */
  unregisterTask = (void (*)(int))resolve("PluginUnregisterBackgroundTask");
  /* Task reads this id on its third run, so it has to be stored by then. */
  taskId = ((int (*)(void (*)(void*), int, void*))resolve("PluginRegisterBackgroundTask"))(Task, 1, 0);
}
