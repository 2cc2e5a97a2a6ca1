// The binding interfaces, built from one table: each row names the interface
// and its methods with their parameter and result types as the language
// declares them. A type that names another interface is resolved through that
// interface's own getter when the definition is built.
#include "runtime/binding/BindingInterfaces.h"

#include <cstring>
#include <initializer_list>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/IntrinsicClassRegistry.h"

namespace {

// Turns a constant table of interface rows into object definitions, each built when first asked
// for. A getter passes its enumerator to InterfaceDefinition, which fills static method and
// parameter records and hands them to DefineBuiltinClass. TypeOf resolves the type names in a row
// and calls back into InterfaceDefinition when a name is another interface, so building one
// definition can build others first. The enumerators index the table and the static arrays alike,
// so their order must match the rows. RegisterBindingClasses walks a separate order list and adds
// the binder classes that are linked in.
enum BindingInterface : int32_t {
  kStringProvider,
  kStringInterface,
  kListInterface,
  kBooleanProvider,
  kActionSource,
  kActionNotificationReceiver,
  kDataAvailableProvider,
  kDataNotifier,
  kDataNotificationReceiver,
  kListSelectionNotifier,
  kListSelectionNotificationReceiver,
  kBindingInterface,
  kBindingPartInterface,
  kListDataProvider,
  kListDataNotifier,
  kListDataNotificationReceiver,
  kTupleInterface,
  kBindingInterfaceCount
};

// One method: its name, result type (nil: none) and its one parameter, if any.
struct InterfaceMethodRow {
  const char* name;
  // Given as a type name that TypeOf resolves, as is parameterType.
  const char* result;
  // Null means the method takes no parameter, and parameterType is then not looked at.
  const char* parameterName;
  const char* parameterType;
};

struct InterfaceRow {
  const char* name;
  // Unused entries are zero, and their null name ends the loop in InterfaceDefinition. A fourth
  // method would need this size and both static arrays there enlarged together.
  InterfaceMethodRow methods[3];
};

// Rows stand in the order of BindingInterface. The array size is fixed by the enum, so a forgotten
// row would still compile, shifting later rows and leaving a null name at the end for TypeOf to
// pass to strcmp.
const InterfaceRow kInterfaces[kBindingInterfaceCount] = {
    {"StringProvider", {{"getString", "String", nullptr, nullptr}}},
    {"StringInterface", {{"setString", nullptr, "Str", "String"}}},
    {"ListInterface", {{"BindList", nullptr, "data", "listDataProvider"}}},
    {"BooleanProvider", {{"getBoolean", "Boolean", nullptr, nullptr}, {"setBoolean", nullptr, "value", "Boolean"}}},
    {"actionSource",
     {{"addActionNotificationReceiver", nullptr, "receiver", "actionNotificationReceiver"},
      {"removeActionNotificationReceiver", nullptr, "receiver", "actionNotificationReceiver"}}},
    {"actionNotificationReceiver", {{"PerformAction", nullptr, nullptr, nullptr}}},
    {"DataAvailableProvider", {{"dataAvailable", "Boolean", nullptr, nullptr}}},
    {"dataNotifier",
     {{"addDataNotificationReceiver", nullptr, "receiver", "dataNotificationReceiver"},
      {"removeDataNotificationReceiver", nullptr, "receiver", "dataNotificationReceiver"}}},
    {"dataNotificationReceiver", {{"dataChanged", nullptr, nullptr, nullptr}}},
    {"listSelectionNotifier",
     {{"addListSelectionNotificationReceiver", nullptr, "receiver", "listSelectionNotificationReceiver"},
      {"removeListSelectionNotificationReceiver", nullptr, "receiver", "listSelectionNotificationReceiver"}}},
    {"listSelectionNotificationReceiver",
     {{"selectionChanging", nullptr, nullptr, nullptr}, {"selectionChanged", nullptr, nullptr, nullptr}}},
    {"bindingInterface", {{"bind", nullptr, "source", "Object"}}},
    {"bindingPartInterface", {{"getBoundPart", "Object", "v", "String"}}},
    {"listDataProvider", {{"GetCount", "Integer", nullptr, nullptr}, {"GetRow", "tupleInterface", "v", "Integer"}}},
    {"listDataNotifier",
     {{"addListDataNotificationReceiver", nullptr, "receiver", "listDataNotificationReceiver"},
      {"removeListDataNotificationReceiver", nullptr, "receiver", "listDataNotificationReceiver"}}},
    {"listDataNotificationReceiver",
     {{"listDataInsertedRow", nullptr, "v", "Integer"},
      {"listDataRemovedRow", nullptr, "v", "Integer"},
      {"listDataReload", nullptr, nullptr, nullptr}}},
    {"tupleInterface", {{"FieldCount", "Integer", nullptr, nullptr}, {"getIndString", "String", "v", "Integer"}}},
};

// bind takes two objects; the table's one-parameter rows cover every other method.
ParameterRecord gBindParameters[] = {{"source", nullptr, 0, 0, 0, 0}, {"dest", nullptr, 0, 0, 0, 0}};

// Declared ahead because TypeOf and InterfaceDefinition call each other.
ObjectDefinition* InterfaceDefinition(BindingInterface which);

// Tries the three built-in types, then the interface table, then classes by name. The comparison
// is case-sensitive, so a type name in a row must be spelled exactly like the interface's own row
// name. A null name gives null, which stands for a method without a result.
const TypeReference* TypeOf(const char* name) {
  if (!name) return nullptr;
  if (!strcmp(name, "String")) return BuiltinType(kTypeString);
  if (!strcmp(name, "Boolean")) return BuiltinType(kTypeBoolean);
  if (!strcmp(name, "Integer")) return BuiltinType(kTypeInteger);
  for (int32_t i = 0; i < kBindingInterfaceCount; ++i)
    if (!strcmp(name, kInterfaces[i].name)) return InterfaceDefinition(BindingInterface(i));
  // Of the names used in the table, only "Object" gets this far.
  return ClassTypeNamed(name);
}

// Asking first for ListInterface resolves listDataProvider, whose GetRow result in turn resolves
// tupleInterface, so tupleInterface is finished first and ListInterface last. Nothing marks a
// definition as under construction, so rows that refer to each other in a circle, or to
// themselves, would recurse without end.
ObjectDefinition* InterfaceDefinition(BindingInterface which) {
  static ObjectDefinition definitions[kBindingInterfaceCount];
  ObjectDefinition& d = definitions[which];
  // An empty class name means the definition has not been built yet; otherwise the existing one is
  // returned.
  if (!d.className.IsEmpty()) return &d;
  const InterfaceRow& row = kInterfaces[which];
  // Lives as long as the definition, which is never destroyed before exit.
  static MethodDescriptor methods[kBindingInterfaceCount][3];
  // Static because the method descriptors keep pointers into it.
  static ParameterRecord parameters[kBindingInterfaceCount][3];
  int32_t count = 0;
  for (const InterfaceMethodRow& m : row.methods) {
    if (!m.name) break;
    // This reference stays valid while TypeOf builds other interfaces, since each one writes only
    // to its own row.
    MethodDescriptor& out = methods[which][count];
    out = {m.name, TypeOf(m.result), nullptr, 0, {}, {}, kExtendsNone, kDescriptorConsole, 0};
    // The parameter in the table row for bind is ignored in favour of the two-entry array. Its
    // types are filled in here because TypeOf has to run first, and one shared array is enough
    // because bindingInterface has a single method.
    if (which == kBindingInterface) {
      for (ParameterRecord& p : gBindParameters) p.parameterType = TypeOf("Object");
      out.parameters = gBindParameters;
      out.parameterCount = int32_t(CountOf(gBindParameters));
    } else if (m.parameterName) {
      parameters[which][count] = {m.parameterName, TypeOf(m.parameterType), 0, 0, 0, 0};
      out.parameters = &parameters[which][count];
      out.parameterCount = 1;
    }
    // Raised only at the end, since the descriptor and its parameter record share this index.
    ++count;
  }
  ClassDescription description = {};
  description.className = row.name;
  // The size of a bare object: an interface adds no fields of its own.
  description.objectSize = int32_t(sizeof(RuntimeObject));
  description.flags = kDescriptorConsole;
  description.isInterface = true;
  description.methods = methods[which];
  description.methodCount = count;
  return DefineBuiltinClass(d, description);
}

// The start-up order of the interfaces; the binders take their places after
// bindingInterface when the program has them.
const BindingInterface kRegistrationOrder[] = {
    kStringProvider,           kBooleanProvider,
    kStringInterface,          kListInterface,
    kDataAvailableProvider,    kDataNotifier,
    kDataNotificationReceiver, kListSelectionNotifier,
    kListSelectionNotificationReceiver, kListDataProvider,
    kListDataNotifier,         kListDataNotificationReceiver,
    kTupleInterface,           kActionSource,
    kActionNotificationReceiver, kBindingInterface,
};

}  // namespace

// This and the getters below only choose the enumerator; building and caching happen in
// InterfaceDefinition.
ObjectDefinition* GetStringProviderDefinition() { return InterfaceDefinition(kStringProvider); }
ObjectDefinition* GetStringInterfaceDefinition() { return InterfaceDefinition(kStringInterface); }
ObjectDefinition* GetListInterfaceDefinition() { return InterfaceDefinition(kListInterface); }
ObjectDefinition* GetBooleanProviderDefinition() { return InterfaceDefinition(kBooleanProvider); }
ObjectDefinition* GetActionSourceDefinition() { return InterfaceDefinition(kActionSource); }
ObjectDefinition* GetActionNotificationReceiverDefinition() { return InterfaceDefinition(kActionNotificationReceiver); }
ObjectDefinition* GetDataAvailableProviderDefinition() { return InterfaceDefinition(kDataAvailableProvider); }
ObjectDefinition* GetDataNotifierDefinition() { return InterfaceDefinition(kDataNotifier); }
ObjectDefinition* GetDataNotificationReceiverDefinition() { return InterfaceDefinition(kDataNotificationReceiver); }
ObjectDefinition* GetListSelectionNotifierDefinition() { return InterfaceDefinition(kListSelectionNotifier); }
ObjectDefinition* GetListSelectionNotificationReceiverDefinition() {
  return InterfaceDefinition(kListSelectionNotificationReceiver);
}
ObjectDefinition* GetBindingInterfaceDefinition() { return InterfaceDefinition(kBindingInterface); }
ObjectDefinition* GetBindingPartInterfaceDefinition() { return InterfaceDefinition(kBindingPartInterface); }
ObjectDefinition* GetListDataProviderDefinition() { return InterfaceDefinition(kListDataProvider); }
ObjectDefinition* GetListDataNotifierDefinition() { return InterfaceDefinition(kListDataNotifier); }
ObjectDefinition* GetListDataNotificationReceiverDefinition() {
  return InterfaceDefinition(kListDataNotificationReceiver);
}
ObjectDefinition* GetTupleInterfaceDefinition() { return InterfaceDefinition(kTupleInterface); }

// The binder classes live with the controls they drive.
ObjectDefinition* GetEnablingBinderDefinition() __attribute__((weak));
// A weak function that nothing defines has a null address, which lets the program link without
// this binder.
ObjectDefinition* GetActionBinderDefinition() __attribute__((weak));
ObjectDefinition* GetStringBinderDefinition() __attribute__((weak));
ObjectDefinition* GetListBinderDefinition() __attribute__((weak));

// Registration follows the list even where building runs ahead of it: ListInterface, fourth in the
// list, causes listDataProvider to be built, yet that one is registered tenth.
void RegisterBindingClasses() {
  for (BindingInterface which : kRegistrationOrder) RegisterIntrinsicClass(InterfaceDefinition(which));
  // Tests the function's address before calling it, so binders that are not linked in are skipped.
  for (ObjectDefinition* (*binder)() :
       {GetEnablingBinderDefinition, GetActionBinderDefinition, GetStringBinderDefinition, GetListBinderDefinition})
    if (binder) RegisterIntrinsicClass(binder());
  // Left out of kRegistrationOrder because it has to follow the binders.
  RegisterIntrinsicClass(InterfaceDefinition(kBindingPartInterface));
}
