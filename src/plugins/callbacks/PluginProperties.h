// The plug-in callbacks that read and write an object's properties by name:
// the class's property table first, then the properties plug-ins gave the class
// and its supers (the declared type deciding the accessor's form and the
// conversion), then methods of the row's prototypes, then, for the
// getters, the object's conversions as a variant. Look-ups of a name are cached
// per class, names the class does not have included.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

extern "C" {
int32_t VORNGetPropValueInt(RuntimeObject* object, const char* name, int32_t* out) noexcept;
int32_t VORNGetPropValueInt64(RuntimeObject* object, const char* name, int64_t* out) noexcept;
int32_t VORNGetPropValueUInt64(RuntimeObject* object, const char* name, uint64_t* out) noexcept;
int32_t VORNGetPropValueUInt32(RuntimeObject* object, const char* name, uint32_t* out) noexcept;
int32_t VORNGetPropValueUInt16(RuntimeObject* object, const char* name, uint16_t* out) noexcept;
int32_t VORNGetPropValueInt16(RuntimeObject* object, const char* name, int16_t* out) noexcept;
int32_t VORNGetPropValueBool(RuntimeObject* object, const char* name, uint8_t* out) noexcept;
int32_t VORNGetPropValueInt8(RuntimeObject* object, const char* name, int8_t* out) noexcept;
int32_t VORNGetPropValueDouble(RuntimeObject* object, const char* name, double* out) noexcept;
int32_t VORNGetPropValueSingle(RuntimeObject* object, const char* name, float* out) noexcept;
int32_t VORNGetPropValueString(RuntimeObject* object, const char* name, stringStorage** out) noexcept;
int32_t VORNGetPropValueObject(RuntimeObject* object, const char* name, RuntimeObject** out) noexcept;

int32_t VORNSetPropValueInt(RuntimeObject* object, const char* name, int32_t value) noexcept;
int32_t VORNSetPropValueUInt32(RuntimeObject* object, const char* name, uint32_t value) noexcept;
int32_t VORNSetPropValueUInt64(RuntimeObject* object, const char* name, uint64_t value) noexcept;
int32_t VORNSetPropValueInt64(RuntimeObject* object, const char* name, int64_t value) noexcept;
int32_t VORNSetPropValueUInt16(RuntimeObject* object, const char* name, uint32_t value) noexcept;
int32_t VORNSetPropValueInt16(RuntimeObject* object, const char* name, int32_t value) noexcept;
int32_t VORNSetPropValueBoolean(RuntimeObject* object, const char* name, uint32_t value) noexcept;
int32_t VORNSetPropValueInt8(RuntimeObject* object, const char* name, int32_t value) noexcept;
int32_t VORNSetPropValueSingle(RuntimeObject* object, const char* name, float value) noexcept;
int32_t VORNSetPropValueDouble(RuntimeObject* object, const char* name, double value) noexcept;
int32_t VORNSetPropValueString(RuntimeObject* object, const char* name, stringStorage* value) noexcept;
int32_t VORNSetPropValueObject(RuntimeObject* object, const char* name, RuntimeObject* value) noexcept;
}
