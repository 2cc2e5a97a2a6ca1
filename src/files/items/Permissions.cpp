// The Permissions class: its table of mode bits and its entry points.
#include "files/items/Permissions.h"

#include <algorithm>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"

namespace {

// Defines a runtime class whose twelve Boolean properties are all views of one int32_t, mode. The
// rows of the table share one getter and one setter and differ in name and mask, so the accessors
// know the property only by the mask they are passed. The initializer clears the word and the
// constructor replaces it whole.
constexpr int32_t kPermissionsInstanceSize = 28;

PermissionsObject* AsPermissions(RuntimeObject* object) { return reinterpret_cast<PermissionsObject*>(object); }

#define VQ_MODE_BIT(name, mask)                                                                                 \
  {                                                                                                            \
    kDescriptorConsole, name, BuiltinType(kTypeBoolean), reinterpret_cast<void*>(&PermissionsGetter),           \
        "PermissionsGetter", reinterpret_cast<void*>(&PermissionsSetter), "PermissionsSetter", mask, 0         \
  }

}  // namespace

ObjectDefinition* GetPermissionsDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  // The masks are octal and each is a single bit, so they add up to a mode: 0400 + 0200 + 040 + 04
  // is 0644.
  static PropertyDescriptor properties[] = {
      VQ_MODE_BIT("StickyBit", 01000),    VQ_MODE_BIT("GidBit", 02000),      VQ_MODE_BIT("UidBit", 04000),
      VQ_MODE_BIT("OwnerExecute", 0100),  VQ_MODE_BIT("OwnerWrite", 0200),   VQ_MODE_BIT("OwnerRead", 0400),
      VQ_MODE_BIT("GroupExecute", 010),   VQ_MODE_BIT("GroupWrite", 020),    VQ_MODE_BIT("GroupRead", 040),
      VQ_MODE_BIT("OthersExecute", 01),   VQ_MODE_BIT("OthersWrite", 02),    VQ_MODE_BIT("OthersRead", 04),
  };
  static ParameterRecord modeParameter[] = {{"perms", BuiltinType(kTypeInteger), 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"Permissions", nullptr, modeParameter, 1, VQ_FUNCTION_REF(PermissionsCtor), {}, kExtendsNone,
       kDescriptorConsole, 0},
  };
  // The size never falls below kPermissionsInstanceSize and grows with the struct if that becomes
  // larger.
  static const ClassDescription description = {
      {std::max(kPermissionsInstanceSize, int32_t(sizeof(PermissionsObject))), VQ_FUNCTION_REF(PermissionsInitializer),
       {}, properties, CountOf(properties), methods, CountOf(methods)},
      "Permissions", nullptr, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

extern "C" {

void PermissionsInitializer(RuntimeObject* object) {
  if (object) AsPermissions(object)->mode = 0;
}

void PermissionsCtor(RuntimeObject* object, int32_t mode) {
  if (object) AsPermissions(object)->mode = mode;
}

int32_t PermissionsGetter(RuntimeObject* object, int32_t mask) {
  // Mode 0644 with mask 0200 gives 1, with mask 0100 gives 0. A nil object reads as 0.
  return object && (AsPermissions(object)->mode & mask) == mask ? 1 : 0;
}

void PermissionsSetter(RuntimeObject* object, int32_t mask, int32_t value) {
  if (!object) return;
  int32_t& mode = AsPermissions(object)->mode;
  // Other bits keep their value: on 0644, setting 0100 gives 0744 and clearing 0200 gives 0444.
  mode = value ? mode | mask : mode & ~mask;
}

}  // extern "C"
