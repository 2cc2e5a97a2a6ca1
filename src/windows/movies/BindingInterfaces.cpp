// The data-binding interfaces MoviePlayer implements and its actions implement,
// and the inert OLEObject class.
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "windows/movies/MovieClasses.h"

namespace {

// Builds three class definitions, each on the first call of its getter, and returns the same
// static object afterwards. The two interfaces pass a method table through MakeInterface, while
// OLEObject is described and handed to DefineBuiltinClass. A non-empty className is what marks a
// definition as built.
ObjectDefinition* MakeInterface(ObjectDefinition* d, const char* name, MethodDescriptor* methods, int32_t count) {
  // The name is set before the methods are converted, so a getter called again during the
  // conversion returns d instead of starting over.
  d->className = string(name);
  d->isInterface = true;
  d->intrinsic = true;
  ConvertMethodDescriptors(d, methods, count);
  return d;
}

}  // namespace

ObjectDefinition* GetActionNotificationReceiverDefinition() {
  static ObjectDefinition d;
  if (!d.className.IsEmpty()) return &d;
  static MethodDescriptor methods[] = {{"PerformAction", nullptr, nullptr, 0, {}, {}, kExtendsNone, 0, 0}};
  return MakeInterface(&d, "actionNotificationReceiver", methods, CountOf(methods));
}

ObjectDefinition* GetBindingPartInterfaceDefinition() {
  static ObjectDefinition d;
  if (!d.className.IsEmpty()) return &d;
  // Static because the method table, itself static, keeps a pointer to this record.
  static ParameterRecord name[] = {{"v", BuiltinType(kTypeString), 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"getBoundPart", ClassTypeNamed("Object"), name, 1, {}, {}, kExtendsNone, 0, 0}};
  return MakeInterface(&d, "bindingPartInterface", methods, CountOf(methods));
}

ObjectDefinition* GetOLEObjectDefinition() {
  static ObjectDefinition definition;
  if (!definition.className.IsEmpty()) return &definition;
  ClassDescription description = {};
  description.className = "OLEObject";
  // The size is that of a bare RuntimeObject, so instances carry no fields of their own.
  description.objectSize = int32_t(sizeof(RuntimeObject));
  return DefineBuiltinClass(definition, description);
}
