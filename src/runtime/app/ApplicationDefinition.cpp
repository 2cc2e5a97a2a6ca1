// The Application class as compiled code sees it: its properties, events,
// methods and constants; and the built-in interfaces Readable, Writeable and _Pollable.
#include <algorithm>
#include <initializer_list>

#include "runtime/app/ApplicationObject.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/threads/ThreadClass.h"

EventDescriptor* ApplicationEventDescriptors(int32_t* count);

// Entry points of subsystems not built yet; the methods bind to their names.
extern "C" void AddTrayItem(RuntimeObject*, RuntimeObject*) __attribute__((weak));
// Weak, so a program links without a definition; the address is then null and the method row
// carries a null code pointer beside the name.
extern "C" void RemoveTrayItem(RuntimeObject*, RuntimeObject*) __attribute__((weak));

namespace {

// Expands to two initializers, so one use fills two neighbouring fields:
// VQ_ACCESSOR(AppMenuBarGetter) gives that function's address and then the text
// "AppMenuBarGetter".
#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
// Fills the same two fields with nulls, which keeps the later columns of a row in place when a
// property has no getter or setter.
#define VQ_NO_ACCESSOR nullptr, nullptr

constexpr uint32_t kConsole = kDescriptorConsole;

// The code of a function that only some builds link, nil in the others.
#define VQ_WEAK_REF(function) (FunctionRef{reinterpret_cast<void*>(function), #function, 0, {0, 0, 0, 0}})

// Gives the offset the int32_t type in which accessors such as AppMenuBarGetter take their second
// parameter.
constexpr int32_t Field(size_t offset) { return int32_t(offset); }

}  // namespace

// The tables have static storage, so pointers into them stay valid after the function returns.
ObjectDefinition* GetApplicationDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // The number after the two accessor pairs is the accessor's parameter, and its meaning depends
  // on the accessor. Rows using objGetter give a byte offset into ApplicationObject, while the
  // version rows give an index: MinorVersion has 1, so AppIntegerVersionStuffGetter returns
  // numbers[1], or -1 without a version record. ShortVersion, LongVersion and PackageInfo index a
  // separate array of strings, from 0 to 2.
  static PropertyDescriptor properties[] = {
      {0, "MouseCursor", &kMouseCursorClass, VQ_ACCESSOR(objGetter), VQ_ACCESSOR(appMouseCursorSetter),
       Field(offsetof(ApplicationObject, mouseCursor)), 0},
      {0, "ResourceFork", &kResourceForkClass, VQ_ACCESSOR(appResourceForkGetter), VQ_NO_ACCESSOR, 0, 0},
      {0, "MDIWindow", &kMDIWindowClass, VQ_ACCESSOR(objGetter), VQ_ACCESSOR(objSetter),
       Field(offsetof(ApplicationObject, mdiWindow)), 0},
      {0, "BalloonHelpVisible", boolean, VQ_ACCESSOR(AppBalloonHelpVisibleGetter),
       VQ_ACCESSOR(AppBalloonHelpVisibleSetter), 0, 0},
      {kConsole, "MajorVersion", integer, VQ_ACCESSOR(AppIntegerVersionStuffGetter), VQ_NO_ACCESSOR, 0, 0},
      {kConsole, "MinorVersion", integer, VQ_ACCESSOR(AppIntegerVersionStuffGetter), VQ_NO_ACCESSOR, 1, 0},
      {kConsole, "BugVersion", integer, VQ_ACCESSOR(AppIntegerVersionStuffGetter), VQ_NO_ACCESSOR, 2, 0},
      {kConsole, "StageCode", integer, VQ_ACCESSOR(AppIntegerVersionStuffGetter), VQ_NO_ACCESSOR, 3, 0},
      {kConsole, "NonReleaseVersion", integer, VQ_ACCESSOR(AppIntegerVersionStuffGetter), VQ_NO_ACCESSOR, 4, 0},
      {kConsole, "RegionCode", integer, VQ_ACCESSOR(AppIntegerVersionStuffGetter), VQ_NO_ACCESSOR, 5, 0},
      {kConsole, "ShortVersion", text, VQ_ACCESSOR(AppStringVersionStuffGetter), VQ_NO_ACCESSOR, 0, 0},
      {kConsole, "LongVersion", text, VQ_ACCESSOR(AppStringVersionStuffGetter), VQ_NO_ACCESSOR, 1, 0},
      {kConsole, "PackageInfo", text, VQ_ACCESSOR(AppStringVersionStuffGetter), VQ_NO_ACCESSOR, 2, 0},
      {0, "MenuBar", &kMenuBarClass, VQ_ACCESSOR(AppMenuBarGetter), VQ_ACCESSOR(AppMenuBarSetter), 0, 0},
      {0, "DockItem", &kDockItemClass, VQ_ACCESSOR(AppDockItemGetter), VQ_NO_ACCESSOR, 0, 0},
      {0, "AutoQuit", boolean, VQ_ACCESSOR(AppAutoCloseGetter), VQ_ACCESSOR(AppAutoCloseSetter), 0, 0},
      {kConsole, "ExecutableFile", &kFolderItemClass, VQ_ACCESSOR(AppFolderItemGetter), VQ_NO_ACCESSOR, 0,
       0},
      {kConsole, "CurrentThread", &kThreadClass, VQ_ACCESSOR(VORNGetCurrentThread), VQ_NO_ACCESSOR, 0, 0},
      {0, "_CurrentEventTime", integer, VQ_ACCESSOR(AppGetCurrentEventTime), VQ_NO_ACCESSOR, 0, 0},
      {0, "__vqf_mMenuBar", integer, VQ_NO_ACCESSOR, VQ_NO_ACCESSOR, 0, 0},
      {0, "__vqf_mMenuHandlers", integer, VQ_NO_ACCESSOR, VQ_NO_ACCESSOR, 0, 0},
  };
  // The receiver is not listed: ApplicationOpenDocument takes app and item, but only the item has
  // a record.
  static ParameterRecord openParameters[] = {{"Item", &kFolderItemClass, 0, 0, 0, 0}};
  static ParameterRecord doEventsParameters[] = {{"milliseconds", integer, 0, 1, -1, 0}};
  // The records follow the order of ApplicationAddMenuHandler's arguments after app. That function
  // reports a nil name but silently ignores a nil handler.
  static ParameterRecord menuHandlerParameters[] = {{"name", text, 0, 0, 0, 0},
                                                    {"handler", BuiltinType(kTypePtr), 0, 0, 0, 0}};
  // Shared by the rows that add and remove a pollable object, so a change here alters both
  // signatures.
  static ParameterRecord pollableParameters[] = {{"item", &kPollableClass, 0, 0, 0, 0}};
  static ParameterRecord trayParameters[] = {{"item", &kTrayItemClass, 0, 0, 0, 0}};
  // AppSleepCurrentThread sleeps only for a positive value; zero or a negative number returns at
  // once.
  static ParameterRecord sleepParameters[] = {{"milliseconds", integer, 0, 0, 0, 0}};
  static ParameterRecord blockParameters[] = {{"block", boolean, 0, 0, 0, 0}};
  // The number after each parameter table is its length, written by hand, so it must change with
  // the table: menuHandlerParameters has two records and its row says 2. A null second column
  // means that the method returns nothing. The tray rows use VQ_WEAK_REF because their functions
  // may be absent from the program.
  static MethodDescriptor methods[] = {
      {"NewDocument", nullptr, nullptr, 0, VQ_FUNCTION_REF(ApplicationNewDocument), {}, kExtendsNone, 0, 0},
      {"OpenDocument", nullptr, openParameters, 1, VQ_FUNCTION_REF(ApplicationOpenDocument), {}, kExtendsNone, 0, 0},
      {"DoEvents", nullptr, doEventsParameters, 1, VQ_FUNCTION_REF(RuntimeDoEvents), {}, kExtendsNone, kConsole, 0},
      {"_AddMenuHandler", nullptr, menuHandlerParameters, 2, VQ_FUNCTION_REF(ApplicationAddMenuHandler), {},
       kExtendsNone, 0, 0},
      {"_AddPollableObject", nullptr, pollableParameters, 1, VQ_FUNCTION_REF(ApplicationAddPollableObject), {},
       kExtendsNone, kConsole, 0},
      {"_RemovePollableObject", nullptr, pollableParameters, 1, VQ_FUNCTION_REF(ApplicationRemovePollableObject), {},
       kExtendsNone, kConsole, 0},
      {"AddTrayItem", nullptr, trayParameters, 1, VQ_WEAK_REF(AddTrayItem), {},
       kExtendsNone, 0, 0},
      {"RemoveTrayItem", nullptr, trayParameters, 1,
       VQ_WEAK_REF(RemoveTrayItem), {}, kExtendsNone, 0, 0},
      {"YieldToNextThread", nullptr, nullptr, 0, VQ_FUNCTION_REF(YieldToNextThread), {}, kExtendsNone, kConsole, 0},
      {"SleepCurrentThread", nullptr, sleepParameters, 1, VQ_FUNCTION_REF(AppSleepCurrentThread), {}, kExtendsNone,
       kConsole, 0},
      {"_DoSingleEvent", nullptr, blockParameters, 1, VQ_FUNCTION_REF(ApplicationDoSingleEvent), {}, kExtendsNone, 0,
       0},
  };
  // The values are given as text, not as integers.
  static ConstantDescriptor constants[] = {
      {0, "Developement", 1, "0"}, {0, "Alpha", 1, "1"}, {0, "Beta", 1, "2"}, {0, "Final", 1, "3"}};
  // The two belong together: what the initializer creates, such as the MDIWindow object, the
  // finalizer releases.
  d.initializer = VQ_FUNCTION_REF(ApplicationInitializer);
  d.finalizer = VQ_FUNCTION_REF(ApplicationFinalizer);
  // Compiled subclasses put their own fields after kApplicationInstanceSize bytes, so the size may
  // not fall below 60 even if the struct is smaller. With 8-byte pointers the struct may be
  // larger, and then its own size wins: 48 bytes would still give 60, but 88 would give 88.
  d.objectSize = std::max(kApplicationInstanceSize, int32_t(sizeof(ApplicationObject)));
  d.intrinsic = true;
  d.targetFlags.console = 1;
  d.className = string("Application");
  int32_t eventCount;
  // Also sets eventCount, which has no value before this call.
  EventDescriptor* events = ApplicationEventDescriptors(&eventCount);
  ObjectDefinition::SetInstanceVariables(&d, ConvertPropertyDescriptors(properties, CountOf(properties)));
  // Receives the gEvents array itself, not a copy. Handler relies on this when it calls
  // GetApplicationDefinition before reading a hook from that array.
  ConvertEventDescriptors(&d, events, eventCount);
  ConvertMethodDescriptors(&d, methods, CountOf(methods));
  ConvertConstantDescriptors(&d, constants, CountOf(constants));
  return &d;
}

namespace {

// An interface definition with methods only and no code: the classes that
// implement it supply the code.
ObjectDefinition* MakeInterface(ObjectDefinition* d, const char* name, MethodDescriptor* methods, int32_t count) {
  // Fills the caller's definition and returns the same pointer, so the definition must outlive the
  // call.
  d->className = string(name);
  d->isInterface = true;
  d->intrinsic = true;
  d->targetFlags.console = 1;
  ConvertMethodDescriptors(d, methods, count);
  return d;
}

}  // namespace

// Each method row has an empty function reference where the Application rows name a function.
ObjectDefinition* GetReadableDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  static ParameterRecord readParameters[] = {{"Count", BuiltinType(kTypeInteger), 0, 0, 0, 0},
                                             {"encoding", &kTextEncodingClass, 0, 1, 0, 0}};
  static MethodDescriptor methods[] = {
      {"Read", text, readParameters, 2, {}, {}, kExtendsNone, kConsole, 0},
      {"EOF", boolean, nullptr, 0, {}, {}, kExtendsNone, kConsole, 0},
      {"ReadError", boolean, nullptr, 0, {}, {}, kExtendsNone, kConsole, 0},
  };
  return MakeInterface(&d, "Readable", methods, CountOf(methods));
}

ObjectDefinition* GetWriteableDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  static ParameterRecord writeParameters[] = {{"text", BuiltinType(kTypeString), 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"Write", nullptr, writeParameters, 1, {}, {}, kExtendsNone, kConsole, 0},
      {"Flush", nullptr, nullptr, 0, {}, {}, kExtendsNone, kConsole, 0},
      {"WriteError", BuiltinType(kTypeBoolean), nullptr, 0, {}, {}, kExtendsNone, kConsole, 0},
  };
  return MakeInterface(&d, "Writeable", methods, CountOf(methods));
}

// FindPollMethod compares the runtime class made from this definition by address, so every caller
// has to get the same definition.
ObjectDefinition* GetPollableDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  // FindPollMethod calls the code in slot 0 of the implementing class's entry, so _Poll has to
  // stay the first method.
  static MethodDescriptor methods[] = {{"_Poll", nullptr, nullptr, 0, {}, {}, kExtendsNone, kConsole, 0}};
  return MakeInterface(&d, "_Pollable", methods, CountOf(methods));
}
