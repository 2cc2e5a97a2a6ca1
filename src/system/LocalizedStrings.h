// The entry point of the System object's _GetLocalizedString.
#pragma once

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

extern "C" stringStorage* SystemGetLocalizedString(RuntimeObject* self, stringStorage* name,
                                                   stringStorage* defaultValue);
