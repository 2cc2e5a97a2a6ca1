// The Permissions class: a POSIX permission mode word with each of its twelve
// bits as a Boolean property.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"

struct PermissionsObject {
  RuntimeObject header;
  int32_t mode;
};

ObjectDefinition* GetPermissionsDefinition();

extern "C" {
void PermissionsInitializer(RuntimeObject* object);
void PermissionsCtor(RuntimeObject* object, int32_t mode);
int32_t PermissionsGetter(RuntimeObject* object, int32_t mask);
void PermissionsSetter(RuntimeObject* object, int32_t mask, int32_t value);
}
