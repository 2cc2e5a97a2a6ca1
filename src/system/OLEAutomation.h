// The automation classes of another platform: OLEObject, whose automation
// calls raise OLEException (error number 1, "OLE not supported on this
// platform.") and whose operators work on the value it holds (never any here),
// and OLEParameter, a plain record of a parameter's value and flags.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/arrays/RuntimeArray.h"
#include "runtime/objects/InertEntries.h"
#include "runtime/objects/ObjectDefinition.h"

ObjectDefinition* GetOLEObjectDefinition();
ObjectDefinition* GetOLEParameterDefinition();

struct OLEObjectRecord {
  RuntimeObject header;
  uint8_t holdsValue;    // never set on this platform
  RuntimeObject* value;  // the held Variant
};

struct OLEParameterRecord {
  RuntimeObject header;
  uint8_t passByRef;
  uint8_t isArray;  // the value to pass is the array, not the Variant
  int32_t position;
  int32_t type;
  RuntimeObject* value;  // one reference
  RuntimeArray* array;   // one reference
};

#if defined(__i386__)
static_assert(offsetof(OLEObjectRecord, value) == 28 && sizeof(OLEObjectRecord) == 32, "OLEObject layout");
static_assert(offsetof(OLEParameterRecord, isArray) == 25 && offsetof(OLEParameterRecord, position) == 28 &&
                  offsetof(OLEParameterRecord, type) == 32 && offsetof(OLEParameterRecord, value) == 36 &&
                  offsetof(OLEParameterRecord, array) == 40 && sizeof(OLEParameterRecord) == 44,
              "OLEParameter layout");
#endif

// The message of every OLEException raised here.
extern const char kOLENotSupported[];

#define VQ_OLE_INERT_ENTRIES(X)                                                                              \
  X(OLEObjectConstructor, Nothing) X(OLEObjectDestructor, Nothing) X(OLEObjectProgramIDConstructor, Nothing) \
  X(OLEObjectNewInstanceConstructor, Nothing) X(OLEObjectTypeName, Zero)

VQ_OLE_INERT_ENTRIES(VQ_DECLARE_INERT_ENTRY)

// The automation calls: each raises OLEException, then answers nil (Nil),
// nothing (Nothing) or a new empty one-dimensional object array (Array).
#define VQ_OLE_RAISING_ENTRIES(X)                                                                           \
  X(OLEObjectInvoke, Nil) X(OLEObjectInvokeNoReturnValue, Nothing) X(OLEObjectInvokeWithParams, Nil)        \
  X(OLEObjectInvokeWithParamsNoReturnValue, Nothing) X(OLEObjectPropertyGetter, Nil)                        \
  X(OLEObjectPropertySetter, Nothing) X(OLEObjectPropertySetterWithValue, Nothing)                          \
  X(OLEObjectPropertySetterWithParameters, Nothing) X(OLEObjectPropertyArrayGetter, Array)                  \
  X(OLEObjectPropertyArrayWithParametersGetter, Array) X(OLEObjectNoReturnOperatorLookup, Nothing)          \
  X(OLEObjectOperatorLookup, Nil) X(OLEObjectOperatorLookupSetterWithParameters, Nothing)

#define VQ_OLE_RAISING_TYPE_Nil RuntimeObject*
#define VQ_OLE_RAISING_TYPE_Nothing void
#define VQ_OLE_RAISING_TYPE_Array RuntimeArray*
#define VQ_DECLARE_OLE_RAISING_ENTRY(name, answer) extern "C" VQ_OLE_RAISING_TYPE_##answer name();
VQ_OLE_RAISING_ENTRIES(VQ_DECLARE_OLE_RAISING_ENTRY)

// The binary operators: the Variant operation with the held value left (Held)
// or right (Argument) of the operand.
#define VQ_OLE_OPERATOR_ENTRIES(X)                                                                          \
  X(OLEObjectOperatorAdd, VariantAdd, Held) X(OLEObjectOperatorSubtract, VariantSubtract, Held)             \
  X(OLEObjectOperatorMultiply, VariantMultiply, Held) X(OLEObjectOperatorDivide, VariantDivide, Held)       \
  X(OLEObjectOperatorIntegerDivide, VariantIntegerDivide, Held)                                             \
  X(OLEObjectOperatorModulo, VariantModulo, Held) X(OLEObjectOperatorAnd, VariantAnd, Held)                 \
  X(OLEObjectOperatorOr, VariantOr, Held) X(OLEObjectOperatorAddRight, VariantAdd, Argument)                \
  X(OLEObjectOperatorSubtractRight, VariantSubtract, Argument)                                              \
  X(OLEObjectOperatorMultiplyRight, VariantMultiply, Argument)                                              \
  X(OLEObjectOperatorDivideRight, VariantDivide, Argument)                                                  \
  X(OLEObjectOperatorIntegerDivideRight, VariantIntegerDivide, Argument)                                    \
  X(OLEObjectOperatorModuloRight, VariantModulo, Argument)

#define VQ_DECLARE_OLE_OPERATOR_ENTRY(name, operation, left) \
  extern "C" RuntimeObject* name(RuntimeObject* object, RuntimeObject* operand);
VQ_OLE_OPERATOR_ENTRIES(VQ_DECLARE_OLE_OPERATOR_ENTRY)

extern "C" {
RuntimeObject* OLEObjectOperatorConvert(RuntimeObject* object);
int32_t OLEObjectOperatorCompare(RuntimeObject* object, RuntimeObject* operand);
RuntimeObject* OLEObjectOperatorNegate(RuntimeObject* object);
RuntimeObject* OLEObjectOperatorNot(RuntimeObject* object);

RuntimeObject* OLEParameterValueGetter(RuntimeObject* parameter);
void OLEParameterValueSetter(RuntimeObject* parameter, RuntimeObject* value);
void OLEParameterValueArraySetter(RuntimeObject* parameter, RuntimeArray* array);
void OLEParameterDestructor(RuntimeObject* parameter);
}
