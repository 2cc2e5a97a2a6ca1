// The generic property accessors: a property whose value is a plain field of
// the object names one of these with the field's byte offset as its parameter,
// and compiled code calls getter(object, offset) or setter(object, offset, value).
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

struct RuntimeArray;

extern "C" {
int32_t byteGetter(RuntimeObject* object, int32_t offset) noexcept;
void byteSetter(RuntimeObject* object, int32_t offset, int32_t value) noexcept;
int32_t shortGetter(RuntimeObject* object, int32_t offset) noexcept;
void shortSetter(RuntimeObject* object, int32_t offset, int32_t value) noexcept;
int32_t intGetter(RuntimeObject* object, int32_t offset) noexcept;
void intSetter(RuntimeObject* object, int32_t offset, int32_t value) noexcept;
int64_t int64Getter(RuntimeObject* object, int32_t offset) noexcept;
void int64Setter(RuntimeObject* object, int32_t offset, int64_t value) noexcept;
float singleGetter(RuntimeObject* object, int32_t offset) noexcept;
void singleSetter(RuntimeObject* object, int32_t offset, float value) noexcept;
double doubleGetter(RuntimeObject* object, int32_t offset) noexcept;
void doubleSetter(RuntimeObject* object, int32_t offset, double value) noexcept;
// Booleans cross the boundary as 32-bit 0 or 1, never as a C++ bool whose upper
// bits the compiler leaves undefined.
int32_t boolGetter(RuntimeObject* object, int32_t offset) noexcept;
void boolSetter(RuntimeObject* object, int32_t offset, int32_t value) noexcept;

// String and object getters hand out one reference; setters take one on the new
// value and release the one on the value they replace.
stringStorage* stringGetter(RuntimeObject* object, int32_t offset) noexcept;
void stringSetter(RuntimeObject* object, int32_t offset, stringStorage* value) noexcept;
// The same over a field holding a `string` value.
stringStorage* StringToSSGetter(RuntimeObject* object, int32_t offset) noexcept;
void SSToStringSetter(RuntimeObject* object, int32_t offset, stringStorage* value) noexcept;
RuntimeObject* objGetter(RuntimeObject* object, int32_t offset) noexcept;
void objSetter(RuntimeObject* object, int32_t offset, RuntimeObject* value) noexcept;
RuntimeArray* arrayGetter(RuntimeObject* object, int32_t offset) noexcept;
void arraySetter(RuntimeObject* object, int32_t offset, RuntimeArray* value) noexcept;
}
