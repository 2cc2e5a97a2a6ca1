// The reference operations of the plug-in interface on objects and strings: one
// reference more or one less; nil is ignored.
#pragma once

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

extern "C" {
void VORNLockObject(RuntimeObject* object);
void VORNUnlockObject(RuntimeObject* object);
// Answers the string it was given.
stringStorage* VORNLockString(stringStorage* text);
void VORNUnlockString(stringStorage* text);
}
