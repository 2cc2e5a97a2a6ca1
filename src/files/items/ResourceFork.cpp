// The inert ResourceFork class: its member table and its entry points.
#include "files/items/ResourceFork.h"

#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeStandIns.h"

VQ_RESOURCE_FORK_ENTRIES(VQ_DEFINE_INERT_ENTRY)

ObjectDefinition* GetResourceForkDefinition() {
  static ObjectDefinition definition;
  if (!definition.className.IsEmpty()) return &definition;
  const TypeReference* integer = BuiltinType(kTypeInteger);
  const TypeReference* text = BuiltinType(kTypeString);
  const TypeReference* boolean = BuiltinType(kTypeBoolean);
  const TypeReference* picture = ClassTypeNamed("Picture");
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "TypeCount", integer, VQ_INERT_ACCESSOR(resourceForkTypeCount), nullptr, nullptr, 0, 0},
  };
  static ParameterRecord index[] = {{"Index", integer, 0, 0, 0, 0}};
  static ParameterRecord typeAndId[] = {{"ResourceType", text, 0, 0, 0, 0}, {"ID", integer, 0, 0, 0, 0}};
  static ParameterRecord typeAndName[] = {{"ResourceType", text, 0, 0, 0, 0}, {"Name", text, 0, 0, 0, 0}};
  static ParameterRecord typeAndIndex[] = {{"ResourceType", text, 0, 0, 0, 0}, {"Index", integer, 0, 0, 0, 0}};
  static ParameterRecord str[] = {{"Str", text, 0, 0, 0, 0}};
  static ParameterRecord addResource[] = {{"data", text, 0, 0, 0, 0},
                                          {"ResourceType", text, 0, 0, 0, 0},
                                          {"ID", integer, 0, 0, 0, 0},
                                          {"Name", text, 0, 0, 0, 0}};
  static ParameterRecord addPicture[] = {
      {"data", picture, 0, 0, 0, 0}, {"ID", integer, 0, 0, 0, 0}, {"Name", text, 0, 0, 0, 0}};
  static ParameterRecord handle[] = {{"handle", integer, 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      ConsoleMethod("Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(resourceForkClose)),
      ConsoleMethod("ResourceType", text, index, 1, VQ_FUNCTION_REF(resourceForkResourceType)),
      ConsoleMethod("GetResource", text, typeAndId, 2, VQ_FUNCTION_REF(resourceForkGetResource)),
      ConsoleMethod("GetNamedResource", text, typeAndName, 2, VQ_FUNCTION_REF(resourceForkGetNamedResource)),
      ConsoleMethod("ResourceCount", integer, str, 1, VQ_FUNCTION_REF(resourceForkResourceCount)),
      ConsoleMethod("ResourceID", integer, typeAndIndex, 2, VQ_FUNCTION_REF(resourceForkResourceID)),
      ConsoleMethod("ResourceName", text, typeAndId, 2, VQ_FUNCTION_REF(resourceForkResourceName)),
      ConsoleMethod("AddResource", nullptr, addResource, 4, VQ_FUNCTION_REF(resourceForkAddResource)),
      ConsoleMethod("RemoveResource", nullptr, typeAndId, 2, VQ_FUNCTION_REF(resourceForkRemoveResource)),
      ConsoleMethod("AddPicture", nullptr, addPicture, 3, VQ_FUNCTION_REF(resourceForkAddPicture)),
      ConsoleMethod("GetPicture", picture, index, 1, VQ_FUNCTION_REF(resourceForkGetPicture)),
      ConsoleMethod("GetNamedPicture", picture, str, 1, VQ_FUNCTION_REF(resourceForkGetNamedPicture)),
      ConsoleMethod("Getcicn", picture, index, 1, VQ_FUNCTION_REF(resourceForkGetCicn)),
      ConsoleMethod("Geticl", picture, index, 1, VQ_FUNCTION_REF(resourceForkGetIcl)),
      ConsoleMethod("Getics", picture, index, 1, VQ_FUNCTION_REF(resourceForkGetIcs)),
      ConsoleMethod("getCursor", ClassTypeNamed("MouseCursor"), index, 1, VQ_FUNCTION_REF(resourceForkGetCursor)),
      ConsoleMethod("GetSound", ClassTypeNamed("Sound"), index, 1, VQ_FUNCTION_REF(resourceForkGetSound)),
      ConsoleMethod("GetHandle", integer, typeAndId, 2, VQ_FUNCTION_REF(resourceForkGetHandle)),
      ConsoleMethod("ReleaseHandle", nullptr, handle, 1, VQ_FUNCTION_REF(resourceForkReleaseHandle)),
      ConsoleMethod("ResourceLocked", boolean, typeAndId, 2, VQ_FUNCTION_REF(resourceForkGetLocked),
                    VQ_FUNCTION_REF(resourceForkSetLocked)),
      ConsoleMethod("ResourceProtected", boolean, typeAndId, 2, VQ_FUNCTION_REF(resourceForkGetProtected),
                    VQ_FUNCTION_REF(resourceForkSetProtected)),
      ConsoleMethod("ResourcePreload", boolean, typeAndId, 2, VQ_FUNCTION_REF(resourceForkGetPreload),
                    VQ_FUNCTION_REF(resourceForkSetPreload)),
      ConsoleMethod("ResourcePurgeable", boolean, typeAndId, 2, VQ_FUNCTION_REF(resourceForkGetPurgeable),
                    VQ_FUNCTION_REF(resourceForkSetPurgeable)),
      ConsoleMethod("ResourceSysHeap", boolean, typeAndId, 2, VQ_FUNCTION_REF(resourceForkGetSysHeap),
                    VQ_FUNCTION_REF(resourceForkSetSysHeap)),
  };
  ClassDescription description = {};
  description.className = "ResourceFork";
  description.objectSize = int32_t(sizeof(RuntimeObject));
  description.flags = kDescriptorConsole;
  description.finalizer = VQ_FUNCTION_REF(ResourceForkDestructor);
  SetMemberTables(description, properties, methods);
  return DefineBuiltinClass(definition, description);
}
