// The ConsoleApplication and ServiceApplication classes and the console
// application object.
#include "runtime/console/ConsoleApplication.h"

#include "runtime/app/ApplicationObject.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/threads/ThreadClass.h"

namespace {

// Keeps the one console application object and fires the service events through its handlers, and
// builds the definitions of the two application classes. Control starts at
// RuntimeRegisterConsoleAppObject, which installs a given object or makes a new one whose
// initializer installs itself. The event functions then look up a handler on that object and call
// it only if there is one. The global owns a reference, so replacement goes through
// SetConsoleApplicationObject.
constexpr uint32_t kConsoleOnly = kDescriptorConsole | kDescriptorConsoleOnly;

// Owns one reference to the installed object; null until one is installed.
RuntimeObject* gConsoleApplication = nullptr;

EventDescriptor gConsoleEvents[] = {
    {kConsoleOnly, "Run", "args() as String", "Integer", nullptr, 0},
    {kConsoleOnly, "UnhandledException", "error As RuntimeException", nullptr, nullptr, 0},
};

// ServiceHandler indexes this table by ServiceEvent and reads the hook of the row, so the table
// has to outlive the call that builds the definition.
EventDescriptor gServiceEvents[] = {
    {kConsoleOnly, "Stop", "shuttingDown as Boolean", nullptr, nullptr, 0},
    {kConsoleOnly, "Pause", nullptr, nullptr, nullptr, 0},
    {kConsoleOnly, "Resume", nullptr, nullptr, nullptr, 0},
    {kConsoleOnly, "DontDaemonize", nullptr, "Boolean", nullptr, 0},
};
// The values are row numbers in gServiceEvents: kStop is 0 and kDontDaemonize is 3. A row moved or
// inserted there needs the same change here.
enum ServiceEvent { kStop, kPause, kResume, kDontDaemonize };

void* ServiceHandler(ServiceEvent event) {
  // Called for its effect, not its result: it hands gServiceEvents to ConvertEventDescriptors,
  // which has to come before the hook is read below.
  GetServiceApplicationDefinition();
  return GetEventHandler(gConsoleApplication, gServiceEvents[event].hook);
}

// The cast fits only handlers that take nothing beyond the object and whose result is not wanted,
// as with Pause and Resume. Stop and DontDaemonize have their own casts.
void FirePlain(ServiceEvent event) {
  if (auto handler = reinterpret_cast<void (*)(RuntimeObject*)>(ServiceHandler(event))) handler(gConsoleApplication);
}

}  // namespace

RuntimeObject* GetConsoleApplicationObject() { return gConsoleApplication; }

void SetConsoleApplicationObject(RuntimeObject* app) {
  // The new object is held first: it may be the one being replaced.
  RuntimeLockObject(app);
  // The old object is let go last, once the global names the new one, so code run by its release
  // does not find the old object installed. Installing the same object again adds one reference
  // and drops one, leaving its count as it was.
  RuntimeObject* old = gConsoleApplication;
  gConsoleApplication = app;
  RuntimeUnlockObject(old);
}

void FireServicePause() { FirePlain(kPause); }
void FireServiceResume() { FirePlain(kResume); }
void FireServiceStop(bool shuttingDown) {
  if (auto handler = reinterpret_cast<void (*)(RuntimeObject*, int32_t)>(ServiceHandler(kStop)))
    handler(gConsoleApplication, shuttingDown ? 1 : 0);
}
void FireServiceStop() { FireServiceStop(false); }
bool FireServiceDontDaemonize() {
  auto handler = reinterpret_cast<int32_t (*)(RuntimeObject*)>(ServiceHandler(kDontDaemonize));
  // Only the low byte of the answer counts, as the Boolean result is one byte: 0x100 reads as
  // false, 0x101 as true. Without a handler the answer is false.
  return handler && (handler(gConsoleApplication) & 0xFF) != 0;
}

extern "C" {

void ConsoleApplicationInitializer(RuntimeObject* app) noexcept {
  // A null object is reported and leaves the installed one in place.
  if (!app) {
    ReportFailedAssertion("../Common/ConsoleApplication", 679, "obj");
    return;
  }
  reinterpret_cast<ConsoleApplicationObject*>(app)->word = 0;
  SetConsoleApplicationObject(app);
}

int32_t DaemonizeApp(RuntimeObject*) noexcept { return 1; }

// Installs the console application object; the opening step that follows
// addresses the (windowed) application object, which a console image has not.
void RuntimeRegisterConsoleAppObject(RuntimeObject* app, int32_t service) noexcept {
  // A given object is installed whatever the service flag says; the flag only chooses the class
  // when one has to be made.
  if (app) {
    SetConsoleApplicationObject(app);
    return;
  }
  // The flag is read from its low byte alone, so 0x100 makes a ConsoleApplication and 1 a
  // ServiceApplication.
  ObjectDefinition* d = (service & 0xFF) ? GetServiceApplicationDefinition() : GetConsoleApplicationDefinition();
  RuntimeObject* made = ObjectDefinition::NewInstance(d);  // its initializer installs it
  // The global took its own reference during initialisation, so the one from NewInstance is
  // dropped here and the global alone keeps the object alive.
  RuntimeUnlockObject(made);
}
}

ObjectDefinition* GetConsoleApplicationDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  static ParameterRecord doEventsParameters[] = {{"milliseconds", BuiltinType(kTypeInteger), 0, 1, 10, 0}};
  static ParameterRecord pollableParameters[] = {{"item", nullptr, 0, 0, 0, 0}};
  static ParameterRecord sleepParameters[] = {{"milliseconds", BuiltinType(kTypeInteger), 0, 0, 0, 0}};
  // The row is made with a null type and must get its class before ConvertMethodDescriptors reads
  // the table. Both pollable methods share this row.
  pollableParameters[0].parameterType = &kPollableClass;
  static MethodDescriptor methods[] = {
      {"DoEvents", nullptr, doEventsParameters, CountOf(doEventsParameters), VQ_FUNCTION_REF(RuntimeDoEvents), {},
       kExtendsNone, kConsoleOnly, 0},
      {"Daemonize", BuiltinType(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(DaemonizeApp), {}, kExtendsNone,
       kConsoleOnly, 0},
      {"_AddPollableObject", nullptr, pollableParameters, CountOf(pollableParameters),
       VQ_FUNCTION_REF(ApplicationAddPollableObject), {}, kExtendsNone, kConsoleOnly, 0},
      {"_RemovePollableObject", nullptr, pollableParameters, CountOf(pollableParameters),
       VQ_FUNCTION_REF(ApplicationRemovePollableObject), {}, kExtendsNone, kConsoleOnly, 0},
      {"YieldToNextThread", nullptr, nullptr, 0, VQ_FUNCTION_REF(YieldToNextThread), {}, kExtendsNone, kConsoleOnly,
       0},
      {"SleepCurrentThread", nullptr, sleepParameters, CountOf(sleepParameters),
       VQ_FUNCTION_REF(AppSleepCurrentThread), {}, kExtendsNone, kDescriptorConsole, 0},
  };
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "ExecutableFile", nullptr, reinterpret_cast<void*>(&AppFolderItemGetter),
       "AppFolderItemGetter", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "CurrentThread", nullptr, reinterpret_cast<void*>(&VORNGetCurrentThread),
       "VORNGetCurrentThread", nullptr, nullptr, 0, 0},
  };
  properties[0].type = &kFolderItemClass;
  properties[1].type = &kThreadClass;
  // The header and the one int32_t that the initializer clears, as in ConsoleApplicationObject.
  d.objectSize = int32_t(sizeof(RuntimeObject) + sizeof(int32_t));
  d.targetFlags = TargetFlagsFromDescriptor(kDescriptorConsole);
  d.initializer = VQ_FUNCTION_REF(ConsoleApplicationInitializer);
  d.intrinsic = true;
  ConvertEventDescriptors(&d, gConsoleEvents, CountOf(gConsoleEvents));
  ConvertMethodDescriptors(&d, methods, CountOf(methods));
  ObjectDefinition::SetInstanceVariables(&d, ConvertPropertyDescriptors(properties, CountOf(properties)));
  d.className = string("ConsoleApplication");
  return &d;
}

ObjectDefinition* GetServiceApplicationDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  // Asking for the super here builds the ConsoleApplication definition first. No initializer is
  // set for this class itself.
  d.super = GetConsoleApplicationDefinition();
  d.objectSize = 88;
  d.targetFlags = TargetFlagsFromDescriptor(kDescriptorConsole);
  d.intrinsic = true;
  ConvertEventDescriptors(&d, gServiceEvents, CountOf(gServiceEvents));
  d.className = string("ServiceApplication");
  return &d;
}

// ConsoleApplication goes in before ServiceApplication, which names it as its super.
void RegisterConsoleClasses() {
  RegisterIntrinsicClass(GetConsoleApplicationDefinition());
  RegisterIntrinsicClass(GetStandardInputStreamDefinition());
  RegisterIntrinsicClass(GetStandardOutputStreamDefinition());
  RegisterIntrinsicClass(GetServiceApplicationDefinition());
}
