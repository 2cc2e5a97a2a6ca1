// OLEObject and OLEParameter: the member tables and the entry points.
#include "system/OLEAutomation.h"

#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/variants/Variant.h"

// A const array at namespace scope would be local to its source file. The extern declaration in
// the header gives this one external linkage, so other sources can use the same text.
const char kOLENotSupported[] = "OLE not supported on this platform.";

// The header declares these entries from the same list, so a name added there gets both its
// declaration and its body.
VQ_OLE_INERT_ENTRIES(VQ_DEFINE_INERT_ENTRY)

namespace {

// Both casts rely on the header being the first member of the record. They check neither the class
// nor nil, so callers test for nil before they read a field.
OLEObjectRecord* AsOLEObject(RuntimeObject* o) { return reinterpret_cast<OLEObjectRecord*>(o); }
OLEParameterRecord* AsOLEParameter(RuntimeObject* o) { return reinterpret_cast<OLEParameterRecord*>(o); }

// The value an OLEObject holds; nil when it holds none (always, here) or for nil.
RuntimeObject* HeldValue(RuntimeObject* o) { return o && AsOLEObject(o)->holdsValue ? AsOLEObject(o)->value : nullptr; }

// Kept out of the entry points so that none of them needs an aligned frame.
__attribute__((noinline)) void RaiseNotSupported() {
  // The 1 is the error number that scripts see beside the message.
  RaiseNewExceptionWithMessage(GetOLEExceptionDefinition(), string(kOLENotSupported), 1);
}

// One dimension with an upper bound of -1 holds no elements, since indexes start at 0. The caller
// gets a new array on each call.
__attribute__((noinline)) RuntimeArray* NewEmptyObjectArray() { return CreateArray(1, kArrayObject, -1); }

// Tells which operand stands on the left: the value held by the OLEObject, or the argument passed
// to the operator.
enum OperandOrder { Held, Argument };

// The operation and the order are template arguments, so each operator entry becomes a plain
// function of two objects, the shape that the method table needs. For Operator_Subtract (Held) the
// result is held value minus operand; for Operator_SubtractRight (Argument) it is operand minus
// held value.
template <RuntimeObject* (*Operation)(RuntimeObject*, RuntimeObject*), OperandOrder left>
RuntimeObject* Operate(RuntimeObject* object, RuntimeObject* operand) {
  // An object that holds no value passes nil to the operation. There is no fallback to the object
  // itself, as there is in Convert and Compare.
  return left == Held ? Operation(HeldValue(object), operand) : Operation(operand, HeldValue(object));
}

constexpr uint32_t kConsole = kDescriptorConsole;

// RuntimeOLEObjectDelegate::EventTriggered takes the class's first hook for this event, so
// EventTriggered has to stay the first entry. The nullptr is the place of the hook.
EventDescriptor gOLEObjectEvents[] = {
    {kConsole, "EventTriggered", "eventName as string, parameters() as variant", "variant", nullptr, 0},
};

}  // namespace

// These three macros give the return expression for each kind of answer. Nothing expands to no
// text, which leaves a bare return, valid in a void function.
#define VQ_OLE_RAISING_ANSWER_Nil nullptr
#define VQ_OLE_RAISING_ANSWER_Nothing
// This expands to a call, not a stored array, so the array is made only after the raise and is new
// each time.
#define VQ_OLE_RAISING_ANSWER_Array NewEmptyObjectArray()
// The answer word is pasted into two macro names, one for the return type and one for the
// expression. The pair (OLEObjectInvoke, Nil) thus becomes a function returning RuntimeObject*
// that raises and then returns nullptr. The entries declare no parameters although the method
// table lists some, because they read none. The return after the raise gives the caller a value of
// the right type whenever the raise comes back here.
#define VQ_DEFINE_OLE_RAISING_ENTRY(name, answer) \
  extern "C" VQ_OLE_RAISING_TYPE_##answer name() {  \
    RaiseNotSupported();                           \
    return VQ_OLE_RAISING_ANSWER_##answer;         \
  }
VQ_OLE_RAISING_ENTRIES(VQ_DEFINE_OLE_RAISING_ENTRY)

#define VQ_DEFINE_OLE_OPERATOR_ENTRY(name, operation, left)                     \
  extern "C" RuntimeObject* name(RuntimeObject* object, RuntimeObject* operand) { \
    return Operate<operation, left>(object, operand);                           \
  }
VQ_OLE_OPERATOR_ENTRIES(VQ_DEFINE_OLE_OPERATOR_ENTRY)

extern "C" {

// Gives the held value, or the object itself when there is none, so converting an empty OLEObject
// to a Variant still yields that object. The lock gives the caller a reference of its own, which
// it must release.
RuntimeObject* OLEObjectOperatorConvert(RuntimeObject* object) {
  RuntimeObject* value = HeldValue(object) ? HeldValue(object) : object;
  RuntimeLockObject(value);
  return value;
}

// With no held value the object itself is compared, so two references to different empty
// OLEObjects are not both reduced to nil before the comparison.
int32_t OLEObjectOperatorCompare(RuntimeObject* object, RuntimeObject* operand) {
  return VariantCompare(HeldValue(object) ? HeldValue(object) : object, operand);
}

// Like the binary operators, these two hand nil to the Variant operation when no value is held.
RuntimeObject* OLEObjectOperatorNegate(RuntimeObject* object) { return VariantNegate(HeldValue(object)); }
RuntimeObject* OLEObjectOperatorNot(RuntimeObject* object) { return VariantNot(HeldValue(object)); }

// Returns a new reference that the caller must release, or nil for a nil parameter. The isArray
// flag is not consulted: after an array has been set, this still answers the Variant stored
// earlier, if there was one.
RuntimeObject* OLEParameterValueGetter(RuntimeObject* parameter) {
  if (!parameter) return nullptr;
  RuntimeObject* value = AsOLEParameter(parameter)->value;
  RuntimeLockObject(value);
  return value;
}

void OLEParameterValueSetter(RuntimeObject* parameter, RuntimeObject* value) {
  if (!parameter) return;
  OLEParameterRecord* p = AsOLEParameter(parameter);
  // Only the flag turns away from the array. A stored array keeps its reference until another
  // replaces it or the destructor runs.
  p->isArray = 0;
  // The swap of references has to come before the store, because it needs the old pointer that is
  // still in the field.
  RuntimeLockUnlockObjects(value, p->value);
  p->value = value;
}

// Mirrors the Variant setter: the flag now selects the array, while a Variant set before stays in
// its field with its reference. The reference swap again precedes the store.
void OLEParameterValueArraySetter(RuntimeObject* parameter, RuntimeArray* array) {
  if (!parameter) return;
  OLEParameterRecord* p = AsOLEParameter(parameter);
  p->isArray = 1;
  RuntimeLockUnlockArrays(array, p->array);
  p->array = array;
}

// Releases both fields whatever isArray says, because each setter leaves the other field alone.
// After Value and then ValueArray have been set, the record owns two references. Clearing the
// fields keeps a second run from releasing them again.
void OLEParameterDestructor(RuntimeObject* parameter) {
  if (!parameter) return;
  OLEParameterRecord* p = AsOLEParameter(parameter);
  RuntimeUnlockObject(p->value);
  RuntimeUnlockArray(p->array);
  p->value = nullptr;
  p->array = nullptr;
}

}  // extern "C"

// The tables are static because the description keeps pointers to them, and so they must outlive
// this call.
ObjectDefinition* GetOLEObjectDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* variant = &kVariantClass;
  constexpr const TypeReference* self = &kOLEObjectClass;
  // The last number is the count of dimensions: 1 here, and 2 in the two-dimensional type of
  // OLEParameter.
  static const ArrayTypeReference variants = {{kArrayTypeKind}, ClassTypeNamed("Variant"), 1};
  static ParameterRecord programID[] = {{"programID", text, 0, 0, 0, 0}};
  static ParameterRecord newInstance[] = {{"programID", text, 0, 0, 0, 0}, {"newInstance", boolean, 0, 0, 0, 0}};
  static ParameterRecord name[] = {{"name", text, 0, 0, 0, 0}};
  static ParameterRecord functionAndParameters[] = {{"nameOfFunction", text, 0, 0, 0, 0},
                                                    {"parameters", &variants, 0, 0, 0, 0}};
  static ParameterRecord nameByValue[] = {{"name", text, 0, 0, 0, 0}, {"byvalue", boolean, 0, 0, 0, 0}};
  static ParameterRecord nameAndParameters[] = {{"name", text, 0, 0, 0, 0}, {"parameters", &variants, 0, 0, 0, 0}};
  static ParameterRecord lookup[] = {{"memberName", text, 0, 0, 0, 0}, {"params", variant, 0, 0, 0, 1}};
  static ParameterRecord operand[] = {{"variant", variant, 0, 0, 0, 0}};
  // Several names occur more than once, told apart by parameters or by result: Invoke with a
  // nullptr result is the form called as a statement. Where two functions are given, the first
  // reads and the second assigns; an empty FunctionRef in first place makes the form assignable
  // only. Operator_AndRight and Operator_OrRight share the entries of the left forms, so the held
  // value stays the left operand there too.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("Constructor", nullptr, programID, 1, VQ_FUNCTION_REF(OLEObjectProgramIDConstructor)),
      VQ_CONSOLE_METHOD("Constructor", nullptr, newInstance, 2, VQ_FUNCTION_REF(OLEObjectNewInstanceConstructor)),
      VQ_CONSOLE_METHOD("Invoke", variant, name, 1, VQ_FUNCTION_REF(OLEObjectInvoke)),
      VQ_CONSOLE_METHOD("Invoke", nullptr, name, 1, VQ_FUNCTION_REF(OLEObjectInvokeNoReturnValue)),
      VQ_CONSOLE_METHOD("Invoke", variant, functionAndParameters, 2, VQ_FUNCTION_REF(OLEObjectInvokeWithParams)),
      VQ_CONSOLE_METHOD("Invoke", nullptr, functionAndParameters, 2,
                    VQ_FUNCTION_REF(OLEObjectInvokeWithParamsNoReturnValue)),
      VQ_CONSOLE_METHOD("Value", variant, name, 1, VQ_FUNCTION_REF(OLEObjectPropertyGetter),
                    VQ_FUNCTION_REF(OLEObjectPropertySetter)),
      VQ_CONSOLE_METHOD("Value", variant, nameByValue, 2, FunctionRef(),
                    VQ_FUNCTION_REF(OLEObjectPropertySetterWithValue)),
      VQ_CONSOLE_METHOD("Value", variant, nameAndParameters, 2, FunctionRef(),
                    VQ_FUNCTION_REF(OLEObjectPropertySetterWithParameters)),
      VQ_CONSOLE_METHOD("ValueArray", &variants, name, 1, VQ_FUNCTION_REF(OLEObjectPropertyArrayGetter)),
      VQ_CONSOLE_METHOD("ValueArray", &variants, nameAndParameters, 2,
                    VQ_FUNCTION_REF(OLEObjectPropertyArrayWithParametersGetter)),
      VQ_CONSOLE_METHOD("Operator_Lookup", nullptr, lookup, 2, VQ_FUNCTION_REF(OLEObjectNoReturnOperatorLookup)),
      VQ_CONSOLE_METHOD("Operator_Lookup", self, lookup, 2, VQ_FUNCTION_REF(OLEObjectOperatorLookup)),
      VQ_CONSOLE_METHOD("Operator_Lookup", variant, lookup, 2, FunctionRef(),
                    VQ_FUNCTION_REF(OLEObjectOperatorLookupSetterWithParameters)),
      VQ_CONSOLE_METHOD("Operator_Convert", variant, nullptr, 0, VQ_FUNCTION_REF(OLEObjectOperatorConvert)),
      VQ_CONSOLE_METHOD("Operator_Compare", BuiltinType(kTypeInteger), operand, 1,
                    VQ_FUNCTION_REF(OLEObjectOperatorCompare)),
      VQ_CONSOLE_METHOD("Operator_Add", variant, operand, 1, VQ_FUNCTION_REF(OLEObjectOperatorAdd)),
      VQ_CONSOLE_METHOD("Operator_Subtract", variant, operand, 1, VQ_FUNCTION_REF(OLEObjectOperatorSubtract)),
      VQ_CONSOLE_METHOD("Operator_Multiply", variant, operand, 1, VQ_FUNCTION_REF(OLEObjectOperatorMultiply)),
      VQ_CONSOLE_METHOD("Operator_Divide", variant, operand, 1, VQ_FUNCTION_REF(OLEObjectOperatorDivide)),
      VQ_CONSOLE_METHOD("Operator_IntegerDivide", variant, operand, 1, VQ_FUNCTION_REF(OLEObjectOperatorIntegerDivide)),
      VQ_CONSOLE_METHOD("Operator_Modulo", variant, operand, 1, VQ_FUNCTION_REF(OLEObjectOperatorModulo)),
      VQ_CONSOLE_METHOD("Operator_And", variant, operand, 1, VQ_FUNCTION_REF(OLEObjectOperatorAnd)),
      VQ_CONSOLE_METHOD("Operator_Or", variant, operand, 1, VQ_FUNCTION_REF(OLEObjectOperatorOr)),
      VQ_CONSOLE_METHOD("Operator_AddRight", variant, operand, 1, VQ_FUNCTION_REF(OLEObjectOperatorAddRight)),
      VQ_CONSOLE_METHOD("Operator_SubtractRight", variant, operand, 1, VQ_FUNCTION_REF(OLEObjectOperatorSubtractRight)),
      VQ_CONSOLE_METHOD("Operator_MultiplyRight", variant, operand, 1, VQ_FUNCTION_REF(OLEObjectOperatorMultiplyRight)),
      VQ_CONSOLE_METHOD("Operator_DivideRight", variant, operand, 1, VQ_FUNCTION_REF(OLEObjectOperatorDivideRight)),
      VQ_CONSOLE_METHOD("Operator_IntegerDivideRight", variant, operand, 1,
                    VQ_FUNCTION_REF(OLEObjectOperatorIntegerDivideRight)),
      VQ_CONSOLE_METHOD("Operator_ModuloRight", variant, operand, 1, VQ_FUNCTION_REF(OLEObjectOperatorModuloRight)),
      VQ_CONSOLE_METHOD("Operator_AndRight", variant, operand, 1, VQ_FUNCTION_REF(OLEObjectOperatorAnd)),
      VQ_CONSOLE_METHOD("Operator_OrRight", variant, operand, 1, VQ_FUNCTION_REF(OLEObjectOperatorOr)),
      VQ_CONSOLE_METHOD("Operator_Negate", variant, nullptr, 0, VQ_FUNCTION_REF(OLEObjectOperatorNegate)),
      VQ_CONSOLE_METHOD("Operator_Not", variant, nullptr, 0, VQ_FUNCTION_REF(OLEObjectOperatorNot)),
      VQ_CONSOLE_METHOD("TypeName", text, nullptr, 0, VQ_FUNCTION_REF(OLEObjectTypeName)),
  };
  // The instance size comes from the record, so a new field there needs no change here. The class
  // has no properties, hence the nullptr and 0 before the methods.
  static const ClassDescription description = {
      {int32_t(sizeof(OLEObjectRecord)), VQ_FUNCTION_REF(OLEObjectConstructor), VQ_FUNCTION_REF(OLEObjectDestructor),
       nullptr, 0, methods, CountOf(methods)},
      "OLEObject", nullptr, kConsole, false, gOLEObjectEvents, CountOf(gOLEObjectEvents), nullptr, 0, nullptr, 0,
      nullptr, 0};
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetOLEParameterDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* variant = &kVariantClass;
  static const ArrayTypeReference variants = {{kArrayTypeKind}, ClassTypeNamed("Variant"), 1};
  static const ArrayTypeReference variants2D = {{kArrayTypeKind}, ClassTypeNamed("Variant"), 2};
  // The generic accessors reach these fields by offset, so any integer can be stored in Position
  // and Type. The isArray flag has no property; only the two value setters change it.
  static PropertyDescriptor properties[] = {
      {kConsole, "PassByref", BuiltinType(kTypeBoolean), VQ_INERT_ACCESSOR(boolGetter), VQ_INERT_ACCESSOR(boolSetter),
       int32_t(offsetof(OLEParameterRecord, passByRef)), 0},
      {kConsole, "Position", integer, VQ_INERT_ACCESSOR(intGetter), VQ_INERT_ACCESSOR(intSetter),
       int32_t(offsetof(OLEParameterRecord, position)), 0},
      {kConsole, "Type", integer, VQ_INERT_ACCESSOR(intGetter), VQ_INERT_ACCESSOR(intSetter),
       int32_t(offsetof(OLEParameterRecord, type)), 0},
  };
  // Both ValueArray forms use one setter, which works for either number of dimensions because it
  // only stores the array pointer. There is no getter for the array.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("Value", variant, nullptr, 0, VQ_FUNCTION_REF(OLEParameterValueGetter),
                    VQ_FUNCTION_REF(OLEParameterValueSetter)),
      VQ_CONSOLE_METHOD("ValueArray", &variants, nullptr, 0, FunctionRef(),
          VQ_FUNCTION_REF(OLEParameterValueArraySetter)),
      VQ_CONSOLE_METHOD("ValueArray", &variants2D, nullptr, 0, FunctionRef(),
                    VQ_FUNCTION_REF(OLEParameterValueArraySetter)),
  };
  // The values are given as text and are neither consecutive nor sorted, so a new constant needs
  // its number written out. They serve as names for scripts; the Type property does not check
  // against them.
  static const ConstantDescriptor constants[] = {
      {0, "ParamTypeNull", 1, "1"},           {0, "ParamTypeSignedChar", 1, "16"},
      {0, "ParamTypeChar", 1, "17"},          {0, "ParamTypeSignedShort", 1, "2"},
      {0, "ParamTypeUnsignedShort", 1, "18"}, {0, "ParamTypeSignedLong", 1, "3"},
      {0, "ParamTypeUnsignedLong", 1, "19"},  {0, "ParamTypeSingle", 1, "4"},
      {0, "ParamTypeDouble", 1, "5"},         {0, "ParamTypeSigned64bit", 1, "20"},
      {0, "ParamTypeUnsigned64bit", 1, "21"}, {0, "ParamTypeBoolean", 1, "11"},
      {0, "ParamTypeString", 1, "8"},
  };
  // No constructor is registered, as the empty braces show. The setters and the destructor release
  // what the fields hold, so a new record must already have nil in value and array.
  static const ClassDescription description = {
      {int32_t(sizeof(OLEParameterRecord)), {}, VQ_FUNCTION_REF(OLEParameterDestructor), properties,
       CountOf(properties), methods, CountOf(methods)},
      "OLEParameter", nullptr, kConsole, false, nullptr, 0, nullptr, 0, constants, CountOf(constants), nullptr, 0};
  return DefineBuiltinClass(definition, description);
}
