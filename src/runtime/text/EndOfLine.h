// Line endings: the platform's end of line (a line feed), the built-in class
// EndOfLine with the three conventions as properties, and ReplaceLineEndings.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/StringStorage.h"

ObjectDefinition* GetEndOfLineDefinition();

extern "C" {
stringStorage* RuntimeEndOfLine(RuntimeObject* self);
RuntimeObject* RuntimeGetEndOfLineObject();
stringStorage* getMacEndOfLine(RuntimeObject* self, int32_t parameter);
stringStorage* getWin32EndOfLine(RuntimeObject* self, int32_t parameter);
stringStorage* getUNIXEndOfLine(RuntimeObject* self, int32_t parameter);
stringStorage* RuntimeEndOfLineAdd(RuntimeObject* self, stringStorage* value);
stringStorage* RuntimeEndOfLineAddRight(RuntimeObject* self, stringStorage* value);
int32_t RuntimeEndOfLineCompare(RuntimeObject* self, stringStorage* value);
stringStorage* RuntimeReplaceLineEndings(stringStorage* source, stringStorage* endOfLine);
}
