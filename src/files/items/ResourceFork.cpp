// The inert ResourceFork class: its member table and its entry points.
#include "files/items/ResourceFork.h"

#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"


// Builds the runtime description of a class whose entry points are generated from a single macro
// list as inert functions. GetResourceForkDefinition then names those functions in static property
// and method tables, which a ClassDescription ties together for DefineBuiltinClassIn. An entry
// added to the list can be called by name from the runtime only once it has a row in these tables
// as well.
VQ_RESOURCE_FORK_ENTRIES(VQ_DEFINE_INERT_ENTRY)

ObjectDefinition* GetResourceForkDefinition() {
  // Provides definitionSlot, which the return at the end passes on.
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* picture = &kPictureClass;
  // The two nulls stand where a setter and its name would go, so TypeCount is read-only.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "TypeCount", integer, VQ_INERT_ACCESSOR(resourceForkTypeCount), nullptr, nullptr, 0, 0},
  };
  // The parameter lists are shared between rows, so renaming a parameter here changes every method
  // that uses the list.
  static ParameterRecord index[] = {{"Index", integer, 0, 0, 0, 0}};
  static ParameterRecord typeAndId[] = {{"ResourceType", text, 0, 0, 0, 0}, {"ID", integer, 0, 0, 0, 0}};
  static ParameterRecord typeAndName[] = {{"ResourceType", text, 0, 0, 0, 0}, {"Name", text, 0, 0, 0, 0}};
  // Same types as typeAndId; a separate list because the second parameter is named Index, not ID.
  static ParameterRecord typeAndIndex[] = {{"ResourceType", text, 0, 0, 0, 0}, {"Index", integer, 0, 0, 0, 0}};
  static ParameterRecord str[] = {{"Str", text, 0, 0, 0, 0}};
  static ParameterRecord addResource[] = {{"data", text, 0, 0, 0, 0},
                                          {"ResourceType", text, 0, 0, 0, 0},
                                          {"ID", integer, 0, 0, 0, 0},
                                          {"Name", text, 0, 0, 0, 0}};
  static ParameterRecord addPicture[] = {
      {"data", picture, 0, 0, 0, 0}, {"ID", integer, 0, 0, 0, 0}, {"Name", text, 0, 0, 0, 0}};
  static ParameterRecord handle[] = {{"handle", integer, 0, 0, 0, 0}};
  // A row gives the name, the result type (null for none), the parameters with their count, and
  // the function. The count is written by hand and must match the list: addResource has 4 records,
  // addPicture 3. The last five rows, from ResourceLocked on, carry a second function that sets
  // the value the first one gets.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(resourceForkClose)),
      VQ_CONSOLE_METHOD("ResourceType", text, index, 1, VQ_FUNCTION_REF(resourceForkResourceType)),
      VQ_CONSOLE_METHOD("GetResource", text, typeAndId, 2, VQ_FUNCTION_REF(resourceForkGetResource)),
      VQ_CONSOLE_METHOD("GetNamedResource", text, typeAndName, 2, VQ_FUNCTION_REF(resourceForkGetNamedResource)),
      VQ_CONSOLE_METHOD("ResourceCount", integer, str, 1, VQ_FUNCTION_REF(resourceForkResourceCount)),
      VQ_CONSOLE_METHOD("ResourceID", integer, typeAndIndex, 2, VQ_FUNCTION_REF(resourceForkResourceID)),
      VQ_CONSOLE_METHOD("ResourceName", text, typeAndId, 2, VQ_FUNCTION_REF(resourceForkResourceName)),
      VQ_CONSOLE_METHOD("AddResource", nullptr, addResource, 4, VQ_FUNCTION_REF(resourceForkAddResource)),
      VQ_CONSOLE_METHOD("RemoveResource", nullptr, typeAndId, 2, VQ_FUNCTION_REF(resourceForkRemoveResource)),
      VQ_CONSOLE_METHOD("AddPicture", nullptr, addPicture, 3, VQ_FUNCTION_REF(resourceForkAddPicture)),
      VQ_CONSOLE_METHOD("GetPicture", picture, index, 1, VQ_FUNCTION_REF(resourceForkGetPicture)),
      VQ_CONSOLE_METHOD("GetNamedPicture", picture, str, 1, VQ_FUNCTION_REF(resourceForkGetNamedPicture)),
      VQ_CONSOLE_METHOD("Getcicn", picture, index, 1, VQ_FUNCTION_REF(resourceForkGetCicn)),
      VQ_CONSOLE_METHOD("Geticl", picture, index, 1, VQ_FUNCTION_REF(resourceForkGetIcl)),
      VQ_CONSOLE_METHOD("Getics", picture, index, 1, VQ_FUNCTION_REF(resourceForkGetIcs)),
      VQ_CONSOLE_METHOD("getCursor", &kMouseCursorClass, index, 1, VQ_FUNCTION_REF(resourceForkGetCursor)),
      VQ_CONSOLE_METHOD("GetSound", &kSoundClass, index, 1, VQ_FUNCTION_REF(resourceForkGetSound)),
      VQ_CONSOLE_METHOD("GetHandle", integer, typeAndId, 2, VQ_FUNCTION_REF(resourceForkGetHandle)),
      VQ_CONSOLE_METHOD("ReleaseHandle", nullptr, handle, 1, VQ_FUNCTION_REF(resourceForkReleaseHandle)),
      VQ_CONSOLE_METHOD("ResourceLocked", boolean, typeAndId, 2, VQ_FUNCTION_REF(resourceForkGetLocked),
                    VQ_FUNCTION_REF(resourceForkSetLocked)),
      VQ_CONSOLE_METHOD("ResourceProtected", boolean, typeAndId, 2, VQ_FUNCTION_REF(resourceForkGetProtected),
                    VQ_FUNCTION_REF(resourceForkSetProtected)),
      VQ_CONSOLE_METHOD("ResourcePreload", boolean, typeAndId, 2, VQ_FUNCTION_REF(resourceForkGetPreload),
                    VQ_FUNCTION_REF(resourceForkSetPreload)),
      VQ_CONSOLE_METHOD("ResourcePurgeable", boolean, typeAndId, 2, VQ_FUNCTION_REF(resourceForkGetPurgeable),
                    VQ_FUNCTION_REF(resourceForkSetPurgeable)),
      VQ_CONSOLE_METHOD("ResourceSysHeap", boolean, typeAndId, 2, VQ_FUNCTION_REF(resourceForkGetSysHeap),
                    VQ_FUNCTION_REF(resourceForkSetSysHeap)),
  };
  // Instances are a bare RuntimeObject with no fields of their own, so the initializer's place is
  // left empty and only a destructor is given. CountOf keeps the counts in step when rows are
  // added. The description and its tables are static, so the pointers between them stay valid
  // after this function returns.
  static const ClassDescription description = {
      {int32_t(sizeof(RuntimeObject)), {}, VQ_FUNCTION_REF(ResourceForkDestructor), properties, CountOf(properties),
       methods, CountOf(methods)},
      "ResourceFork", nullptr, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}
