// Object definitions: the static description of a class, interface or module
// that the runtime itself supplies or a plug-in registers, with its lists of
// properties, methods, events, event handlers and implemented interfaces. A
// definition becomes a RuntimeClass when its class is first needed
// (DefinitionConverter.h) and is found by name once registered
// (IntrinsicClassRegistry.h).
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/objects/TypeReference.h"
#include "runtime/objects/DefinitionItemStore.h"

class ObjectDefinition;

// A reference to one native function: its code and the name under which the
// table of named entry points also knows it. Only those two are used.
struct FunctionRef {
  void* toc;
  const char* entryName;
  uint8_t reserved;
  uint32_t reservedWords[4];

  void Clear() { *this = FunctionRef(); }
};

// A FunctionRef to an entry point, named after the function itself.
#define VQ_FUNCTION_REF(function) (FunctionRef{reinterpret_cast<void*>(&(function)), #function, 0, {0, 0, 0, 0}})
// The code of a function as descriptor tables store it. Both are macros: the
// cast is folded into initialised data only where it is written in the table
// itself, not when it passes through a function.
#define VQ_CODE(function) reinterpret_cast<void*>(&(function))

// Bits of the descriptor flags word of properties, methods, events and global
// functions that the runtime reads.
enum : uint32_t {
  kDescriptorProtected = 0x0001,
  kDescriptorPrivate = 0x0020,
  kDescriptorConsole = 0x0004,  // usable in console applications
  kDescriptorSecondTarget = 0x0008,
  kDescriptorConsoleOnly = 0x0800,  // with kDescriptorConsole: console applications only
  kDescriptorFurther = 0x2000,
  kDescriptorPrivateBit = 0x4000,
  kDescriptorOldName = 0x8000,
  kDescriptorProtectedBit = 0x10000,
};

// Attribute bits of definition items.
enum : uint32_t {
  kItemProtected = 0x01,
  kItemFurther = 0x10,
  kItemPrivate = 0x20,
  kItemRestricted = kItemProtected | kItemPrivate,
  kUserReadOnly = 0x01,
  systemPropertyVirtual = 0x08,
};

// Extends mode of a function record.
enum : int32_t { kExtendsNone = 0, kExtendsFirst = 1, kAssignsLast = 2, kExtendsAndAssigns = 3 };

// One parameter of a method or global function. The default value is a string
// record for String parameters, 0 or 1 for Boolean, the colour for Color, the
// number for integer types and 0 for an absent object.
struct ParameterRecord {
  const char* name;
  const TypeReference* parameterType;
  uint8_t byReference;
  uint8_t hasDefault;
  intptr_t defaultValue;
  uint8_t isParamArray;
};
typedef ParameterRecord ParameterDescriptor;

// The description of a method or built-in global function; an ObjectMethod
// keeps a whole copy of it.
struct FunctionRecord {
  const char* name;
  const TypeReference* returnType;  // nil: no result
  ParameterRecord* parameters;
  int32_t parameterCount;
  FunctionRef function;
  FunctionRef setter;  // the assignment form, if any
  int32_t extendsMode;
  uint32_t flags;
  uint32_t mask;
};
typedef FunctionRecord MethodDescriptor;

// Availability of a definition or an item.
struct TargetFlags {
  uint8_t console;  // usable in console applications
  uint8_t second;
  uint8_t consoleOnly;  // console applications only
};

// A property.
struct InstanceVariable {
  VQ_DEFINITION_ITEM_STORAGE
  TargetFlags targetFlags = {};
  uint32_t mask = 0;
  InstanceVariable* next = nullptr;
  string name;
  const TypeReference* varType = nullptr;
  uint32_t flags = 0;      // kItemProtected, kItemPrivate, kItemFurther
  uint32_t userFlags = 0;  // kUserReadOnly: no setter
  void* getter = nullptr;
  const char* getterName = nullptr;
  void* setter = nullptr;  // nil: read-only
  const char* setterName = nullptr;
  int32_t parameter = 0;  // the field's byte offset, or a selector of a shared accessor
  int32_t mPropertyTableIndex = -1;
  int32_t kind = 0;  // kNotInPropertyTable: no entry in the class's property table
};
constexpr int32_t kNotInPropertyTable = 3;

// A method.
struct ObjectMethod {
  VQ_DEFINITION_ITEM_STORAGE
  TargetFlags targetFlags = {};
  ObjectMethod* next = nullptr;
  string name;
  // Declaration texts kept for a record without parameters or without a
  // return type (a plug-in's parsed declaration); read through
  // ParameterListText and ReturnTypeText, which make them from the record
  // otherwise. Built-in methods leave them empty.
  string parameterListText;
  string returnTypeText;
  uint32_t userFlags = 0;
  FunctionRecord record = {};
  string alias;  // replaces the name in the signature key when not empty

  // The signature key: [=]name%[return code]%[o<Class>]{[&]parameter code}[value code].
  static string SignatureText(const ObjectMethod* method, const ObjectDefinition* definition, bool setterForm);
  // "Extends a As Integer, ByRef b As String = \"x\"..." (the stored text when there are no parameters).
  static string ParameterListText(const ObjectMethod* method);
  // The return type's name, or the stored text when there is no return type.
  static string ReturnTypeText(const ObjectMethod* method);
};

// An event that the definition declares.
struct ObjectHook {
  VQ_DEFINITION_ITEM_STORAGE
  TargetFlags targetFlags = {};
  uint32_t mask = 0;
  ObjectHook* next = nullptr;
  string name;
  string parameterText;
  string returnTypeText;
  int32_t eventIndex = -1;  // the event's index in the event table of every instance
  uint32_t flags = kItemRestricted;
};

// A native handler for an event that a super declares.
struct ObjectHookInstance {
  ObjectHookInstance* next = nullptr;
  string eventName;
  int32_t eventIndex = -1;  // of the handled event, set when the class is made
  FunctionRef handler = {};
};

struct ObjectMenuHandler {
  ObjectMenuHandler* next = nullptr;
  uintptr_t words[2] = {0, 0};
};

// An interface the definition implements, with the code of each of the
// interface's methods in the interface's order from index 1 (0 stays empty).
struct ImplementedInterface {
  ImplementedInterface* next = nullptr;
  ObjectDefinition* interfaceDefinition = nullptr;
  void** codes = nullptr;
  int32_t codeCount = 0;  // the interface's methods + 1
};

class ObjectDefinition : public TypeReference {
 public:
  // Kind 3, instance size 24, empty lists; pushed on the global definition list.
  ObjectDefinition();
  // Deletes the items and unlinks the definition from the global list. A
  // definition that is not intrinsic owns its methods' parameter arrays (new[])
  // and their names (malloc).
  ~ObjectDefinition();
  ObjectDefinition(const ObjectDefinition&) = delete;
  ObjectDefinition& operator=(const ObjectDefinition&) = delete;

  static InstanceVariable* FirstInstanceVariable(const ObjectDefinition* definition);
  static void SetInstanceVariables(ObjectDefinition* definition, InstanceVariable* head);
  // Pushes the interface at the head of the list.
  static void AddInterface(ObjectDefinition* definition, ObjectDefinition* interfaceDefinition);
  // True when other is the definition or one of its supers.
  static bool InheritsFrom(const ObjectDefinition* definition, const ObjectDefinition* other);
  // Numbers the properties after those of the supers.
  static void AssignPropertyIndexes(ObjectDefinition* definition);
  // Finds the code of every method of every implemented interface; false (and
  // reported) when one has no implementation.
  static bool BuildInterfaceMethodIndexes(ObjectDefinition* definition);

  // The class of the definition, converted on first use (DefinitionConverter.cpp).
  static RuntimeClass* GetRuntimeClass(ObjectDefinition* definition);
  // A new instance of the definition's class with one reference.
  static RuntimeObject* NewInstance(ObjectDefinition* definition);
  // The signature key of the method of the definition or its supers whose
  // function or setter code is code; empty when there is none.
  static string SignatureOfCode(const void* code, const ObjectDefinition* definition);
  // Enters the entry names of the members in the table of named entry points.
  static void RegisterEntryNames(const ObjectDefinition* definition);

  // The conversion steps of DefinitionConverter.cpp, each filling a new class.
  static void FillEventTable(ObjectDefinition* definition, RuntimeClass* out);
  static void FillInterfaceTables(ObjectDefinition* definition, RuntimeClass* out);
  static void FillMethodTable(ObjectDefinition* definition, RuntimeClass* out);
  static void FillPropertyTable(ObjectDefinition* definition, RuntimeClass* out);

  TargetFlags targetFlags = {};
  uint32_t platformMask = 0;
  InstanceVariable* instanceVariables = nullptr;
  ObjectDefinition* super = nullptr;
  int32_t layoutGeneration = 0;
  string className;
  // Set by built-in builders: descriptors and parameter arrays are static.
  bool intrinsic = false;
  uint8_t markers[2] = {0, 0};
  int32_t mPropertyTableSize = 0;
  ObjectDefinition* nextDefinition = nullptr;
  ObjectDefinition* previousDefinition = nullptr;  // makes unlinking constant-time
  int32_t objectSize = int32_t(sizeof(RuntimeObject));
  ObjectMethod* methods = nullptr;
  ObjectHook* hooks = nullptr;
  ObjectHookInstance* hookInstances = nullptr;
  ObjectMenuHandler* menuHandlers = nullptr;
  ImplementedInterface* interfaces = nullptr;
  bool isInterface = false;
  FunctionRef initializer = {};
  FunctionRef finalizer = {};
  FunctionRef classLookup = {};
};

// The definition a built-in class's getter keeps in its slot, made on the first
// call (and so pushed on the definition list at that moment) and kept for the
// life of the process.
ObjectDefinition& BuiltinDefinitionIn(ObjectDefinition*& slot);

// Opens a built-in class's getter: answers the definition at once when it is
// complete (its class name is set last), else names it for the getter to fill:
//   VQ_BUILTIN_DEFINITION(definition);
// A slot rather than a static object: no guard, constructor or exit-time
// destructor in each of the many getters.
#define VQ_BUILTIN_DEFINITION(name)                                          \
  static ObjectDefinition* name##Slot = nullptr;                             \
  if (name##Slot && !name##Slot->className.IsEmpty()) return name##Slot;     \
  ObjectDefinition& name = BuiltinDefinitionIn(name##Slot)
// The same storage for a getter that leaves the completeness check to the
// helper it passes the definition to.
#define VQ_BUILTIN_DEFINITION_STORAGE(name)          \
  static ObjectDefinition* name##Slot = nullptr;     \
  ObjectDefinition& name = BuiltinDefinitionIn(name##Slot)
// The slot alone, for a getter whose tables are all constant data and that
// hands the slot and its description to DefineBuiltinClassIn
// (ClassDescription.h), which does the rest.
#define VQ_BUILTIN_DEFINITION_SLOT(name) static ObjectDefinition* name##Slot = nullptr

// The head of the list of every constructed definition, newest first.
ObjectDefinition* GetDefinitionListHead();

// The current layout generation (starts at 1).
int32_t GetDefinitionLayoutGeneration();

// Whether the object takes events now. A higher layer registers one at start-up
// (the windows: a control whose pane counts as closed takes none); without one,
// every object does.
typedef bool (*EventGate)(RuntimeObject* object);
void SetEventGate(EventGate gate);
extern EventGate gEventGate;

// The handler of the hook's event in the object's event table, or 0; how the
// runtime fires every event. An object the gate shuts gets none.
inline void* GetEventHandler(RuntimeObject* object, const ObjectHook* hook) {
  void* code = hook ? GetEventHandlerAt(object, hook->eventIndex) : nullptr;
  return code && gEventGate && !gEventGate(object) ? nullptr : code;
}
