// The binders. Every call into a source or destination goes through the
// interface it implements; an object without the interface or the method is
// not called. Binders that follow a source (enabling and string) keep weak
// links to both ends (BinderLinks.h) and hold them locked while they call
// application code, which may drop anything.
#include "controls/binding/Binders.h"

#include "controls/binding/BinderLinks.h"
#include "controls/fields/EditFieldObject.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/binding/InterfaceMethods.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "windows/controls/ControlClasses.h"

namespace binders {

void* Method(RuntimeObject* object, ObjectDefinition* (*interfaceGetter)(), const char* name) {
  return object ? FindInterfaceMethod(object, interfaceGetter(), string(name)) : nullptr;
}

// Calls object.name(argument) of the interface when the object implements it.
void CallWithObject(RuntimeObject* object, ObjectDefinition* (*interfaceGetter)(), const char* name,
                    RuntimeObject* argument) {
  if (void* code = Method(object, interfaceGetter, name))
    reinterpret_cast<void (*)(RuntimeObject*, RuntimeObject*)>(code)(object, argument);
}

// A Boolean result of compiled code: only its low byte is sure to be set.
bool CallBoolean(void* code, RuntimeObject* object) {
  return (reinterpret_cast<int32_t (*)(RuntimeObject*)>(code)(object) & 0xFF) != 0;
}

bool IsControl(RuntimeObject* object) { return object && ObjectIsInstanceOf(object, GetControlDefinition()); }

// Keeps the binder and both ends alive while it calls out.
class HeldEnds {
 public:
  explicit HeldEnds(RuntimeObject* binder)
      : m_binder(binder), m_source(AsBinder(binder)->source), m_dest(AsBinder(binder)->dest) {
    for (RuntimeObject* o : {m_binder, m_source, m_dest})
      if (o) RuntimeLockObject(o);
  }
  ~HeldEnds() {
    for (RuntimeObject* o : {m_dest, m_source, m_binder})
      if (o) RuntimeUnlockObject(o);
  }
  HeldEnds(const HeldEnds&) = delete;
  HeldEnds& operator=(const HeldEnds&) = delete;
  RuntimeObject* Source() const { return m_source; }
  RuntimeObject* Dest() const { return m_dest; }

 private:
  RuntimeObject* m_binder;
  RuntimeObject* m_source;
  RuntimeObject* m_dest;
};

// Leaves the old source's data list, links the new ends, joins the new
// source's data list and reloads at once.
void BindFollowing(RuntimeObject* binder, RuntimeObject* source, RuntimeObject* dest, void (*reload)(RuntimeObject*)) {
  if (!binder) return;
  RuntimeLockObject(binder);
  if (RuntimeObject* old = AsBinder(binder)->source) {
    RuntimeLockObject(old);
    CallWithObject(old, GetDataNotifierDefinition, "removeDataNotificationReceiver", binder);
    RuntimeUnlockObject(old);
  }
  SetBinderLinks(binder, source, dest);
  CallWithObject(source, GetDataNotifierDefinition, "addDataNotificationReceiver", binder);
  reload(binder);
  RuntimeUnlockObject(binder);
}

extern "C" void binderDestructor(RuntimeObject* binder) { ClearBinderLinks(binder); }

// bind(source, dest), a row of each binder's constant method table; both
// parameters are Objects, a class known from its getter, which
// SetBindParameterTypes writes after the table.
ParameterRecord gBindParameters[] = {{"source", nullptr, 0, 0, 0, 0}, {"dest", nullptr, 0, 0, 0, 0}};
#define VQ_BIND_METHOD(function) VQ_CONSOLE_METHOD("bind", nullptr, binders::gBindParameters, 2, function)

void SetBindParameterTypes() {
  for (ParameterRecord& p : gBindParameters) p.parameterType = GetObjectDefinition();
}

typedef ObjectDefinition* (*const InterfaceGetter)();

// One binder class: bind, then DataChanged for the binders that follow a
// source (those have a second method and links to forget when freed).
ObjectDefinition* BinderDefinition(ObjectDefinition& definition, const char* name, MethodDescriptor* methods,
                                   int32_t methodCount, InterfaceGetter* interfaces, int32_t interfaceCount) {
  ClassDescription description = {};
  description.className = name;
  description.objectSize = int32_t(sizeof(BinderObject));
  description.flags = kDescriptorConsole;
  description.methods = methods;
  description.methodCount = methodCount;
  description.interfaces = interfaces;
  description.interfaceCount = interfaceCount;
  if (methodCount > 1) description.finalizer = VQ_FUNCTION_REF(binderDestructor);
  return DefineBuiltinClass(definition, description);
}

}  // namespace binders

extern "C" {

void enablingBinderBind(RuntimeObject* binder, RuntimeObject* source, RuntimeObject* dest) {
  binders::BindFollowing(binder, source, dest, enablingBinderReload);
}

void enablingBinderReload(RuntimeObject* binder) {
  if (!binder) return;
  binders::HeldEnds ends(binder);
  bool value = false;
  if (void* getBoolean = binders::Method(ends.Source(), GetBooleanProviderDefinition, "getBoolean"))
    value = binders::CallBoolean(getBoolean, ends.Source());
  if (binders::IsControl(ends.Dest())) controlEnabledSetter(ends.Dest(), 0, value ? 1 : 0);
}

void stringBinderBind(RuntimeObject* binder, RuntimeObject* source, RuntimeObject* dest) {
  binders::BindFollowing(binder, source, dest, stringBinderReload);
}

void stringBinderReload(RuntimeObject* binder) {
  if (!binder) return;
  binders::HeldEnds ends(binder);
  RuntimeObject* source = ends.Source();
  RuntimeObject* dest = ends.Dest();
  string text;
  bool available = true;
  if (void* getString = binders::Method(source, GetStringProviderDefinition, "getString"))
    text = string::Adopt(reinterpret_cast<stringStorage* (*)(RuntimeObject*)>(getString)(source));
  if (void* dataAvailable = binders::Method(source, GetDataAvailableProviderDefinition, "dataAvailable"))
    available = binders::CallBoolean(dataAvailable, source);
  if (void* setString = binders::Method(dest, GetStringInterfaceDefinition, "setString")) {
    reinterpret_cast<void (*)(RuntimeObject*, stringStorage*)>(setString)(dest, text.Storage());
    if (ObjectIsInstanceOf(dest, GetEditFieldDefinition())) EditFieldSetDataNotifier(dest, source);
  }
  if (binders::IsControl(dest)) controlEnabledSetter(dest, 0, available ? 1 : 0);
}

// The connection lives in the source's action list: the binder keeps nothing.
void actionBinderBind(RuntimeObject*, RuntimeObject* source, RuntimeObject* dest) {
  binders::CallWithObject(source, GetActionSourceDefinition, "addActionNotificationReceiver", dest);
}

// The connection lives in the list control: the binder keeps nothing.
void listBinderBind(RuntimeObject*, RuntimeObject* source, RuntimeObject* dest) {
  binders::CallWithObject(dest, GetListInterfaceDefinition, "BindList", source);
}

}  // extern "C"

ObjectDefinition* GetEnablingBinderDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static MethodDescriptor methods[] = {
      VQ_BIND_METHOD(VQ_FUNCTION_REF(enablingBinderBind)),
      VQ_CONSOLE_METHOD("DataChanged", nullptr, nullptr, 0, VQ_FUNCTION_REF(enablingBinderReload))};
  static binders::InterfaceGetter interfaces[] = {GetDataNotificationReceiverDefinition, GetBindingInterfaceDefinition};
  binders::SetBindParameterTypes();
  return binders::BinderDefinition(definition, "enablingBinder", methods, 2, interfaces, 2);
}

ObjectDefinition* GetStringBinderDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static MethodDescriptor methods[] = {
      VQ_BIND_METHOD(VQ_FUNCTION_REF(stringBinderBind)),
      VQ_CONSOLE_METHOD("DataChanged", nullptr, nullptr, 0, VQ_FUNCTION_REF(stringBinderReload))};
  static binders::InterfaceGetter interfaces[] = {GetBindingInterfaceDefinition, GetDataNotificationReceiverDefinition};
  binders::SetBindParameterTypes();
  return binders::BinderDefinition(definition, "stringBinder", methods, 2, interfaces, 2);
}

ObjectDefinition* GetActionBinderDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static MethodDescriptor methods[] = {VQ_BIND_METHOD(VQ_FUNCTION_REF(actionBinderBind))};
  static binders::InterfaceGetter interfaces[] = {GetBindingInterfaceDefinition};
  binders::SetBindParameterTypes();
  return binders::BinderDefinition(definition, "actionBinder", methods, 1, interfaces, 1);
}

ObjectDefinition* GetListBinderDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static MethodDescriptor methods[] = {VQ_BIND_METHOD(VQ_FUNCTION_REF(listBinderBind))};
  static binders::InterfaceGetter interfaces[] = {GetBindingInterfaceDefinition};
  binders::SetBindParameterTypes();
  return binders::BinderDefinition(definition, "listBinder", methods, 1, interfaces, 1);
}
