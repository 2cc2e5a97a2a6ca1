// The built-in class Variant: the declared type of every variant member of the
// built-in classes, and the properties, value methods and operator methods that
// compiled code calls on a variant.
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/dates/DateObject.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/variants/Variant.h"

#define VQ_REF(function) VQ_FUNCTION_REF(function)

// Returns the one definition of the class, filled in on the first call. The tables below are
// static because the definition refers to them after this function has returned.
ObjectDefinition* GetVariantDefinition() {
  // A static object: its own tables name it as a constant.
  static ObjectDefinition d;
  // A non-empty class name marks the definition as built, so later calls skip the tables.
  if (!d.className.IsEmpty()) return &d;
  constexpr const TypeReference* variant = &d;
  constexpr const TypeReference* i4 = BuiltinType(kTypeInteger);
  constexpr const TypeReference* b = BuiltinType(kTypeBoolean);
  // The single parameter, declared as a Variant, that all the two-operand methods share.
  static ParameterRecord other[] = {{"variant", variant, 0, 0, 0, 0}};
  // Each row gives the function twice, as a pointer and as its name in text, so renaming one means
  // changing both. All four functions accept nil: Type gives kVarNil, IsNumeric 0, IsNull 1 and
  // Hash 0.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Type", i4, reinterpret_cast<void*>(&VarType), "VarType", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "IsNumeric", b, reinterpret_cast<void*>(&RuntimeIsNumeric), "RuntimeIsNumeric", nullptr,
       nullptr, 0, 0},
      {kDescriptorConsole, "IsNull", b, reinterpret_cast<void*>(&IsNull), "IsNull", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "Hash", i4, reinterpret_cast<void*>(&VariantHash), "VariantHash", nullptr, nullptr, 0, 0},
  };
// Three row shapes: a conversion without parameters to a built-in type, an operator taking the
// other operand, and an operator on the variant alone that returns a variant.
#define VQ_VALUE(name, type, function) VQ_CONSOLE_METHOD(name, BuiltinType(type), nullptr, 0, VQ_REF(function))
#define VQ_BINARY(name, result, function) VQ_CONSOLE_METHOD(name, result, other, 1, VQ_REF(function))
#define VQ_UNARY(name, function) VQ_CONSOLE_METHOD(name, variant, nullptr, 0, VQ_REF(function))
  // In the "Right" rows the variant the method is called on is the right operand: called on 3 with
  // 10, Operator_SubtractRight gives 10 - 3 = 7. Multiply, And and Or use one function for both
  // sides, while Add needs its own right form because joining "ab" and "cd" depends on the order.
  static const MethodDescriptor methods[] = {
      VQ_BINARY("Equals", b, VariantEqual),
      VQ_VALUE("Int32Value", kTypeInteger, VariantToInt32),
      VQ_VALUE("UInt32Value", kTypeUInt32, VariantToUInt32),
      VQ_VALUE("Int64Value", kTypeInt64, VariantToInt64),
      VQ_VALUE("UInt64Value", kTypeUInt64, VariantToUInt64),
      VQ_VALUE("IntegerValue", kTypeInteger, VariantToInt32),
      VQ_VALUE("ColorValue", kTypeColor, VariantToColor),
      VQ_VALUE("SingleValue", kTypeSingle, VariantToSingle),
      VQ_VALUE("DoubleValue", kTypeDouble, VariantToDouble),
      VQ_CONSOLE_METHOD("ObjectValue", GetObjectDefinition(), nullptr, 0, VQ_REF(VariantToObject)),
      VQ_VALUE("StringValue", kTypeString, VariantToString),
      VQ_VALUE("BooleanValue", kTypeBoolean, VariantToBoolean),
      VQ_CONSOLE_METHOD("DateValue", GetDateDefinition(), nullptr, 0, VQ_REF(VariantToDate)),
      VQ_VALUE("CurrencyValue", kTypeCurrency, VariantToCurrency),
      VQ_BINARY("Operator_Compare", i4, VariantCompare),
      VQ_BINARY("Operator_Add", variant, VariantAdd),
      VQ_BINARY("Operator_Subtract", variant, VariantSubtract),
      VQ_BINARY("Operator_Multiply", variant, VariantMultiply),
      VQ_BINARY("Operator_Divide", variant, VariantDivide),
      VQ_BINARY("Operator_IntegerDivide", variant, VariantIntegerDivide),
      VQ_BINARY("Operator_Modulo", variant, VariantModulo),
      VQ_UNARY("Operator_Negate", VariantNegate),
      VQ_BINARY("Operator_Power", variant, VariantPower),
      VQ_BINARY("Operator_AddRight", variant, VariantAddRight),
      VQ_BINARY("Operator_SubtractRight", variant, VariantSubtractRight),
      VQ_BINARY("Operator_MultiplyRight", variant, VariantMultiply),
      VQ_BINARY("Operator_DivideRight", variant, VariantDivideRight),
      VQ_BINARY("Operator_IntegerDivideRight", variant, VariantIntegerDivideRight),
      VQ_BINARY("Operator_ModuloRight", variant, VariantModuloRight),
      VQ_BINARY("Operator_PowerRight", variant, VariantPowerRight),
      VQ_BINARY("Operator_And", variant, VariantAnd),
      VQ_BINARY("Operator_AndRight", variant, VariantAnd),
      VQ_BINARY("Operator_Or", variant, VariantOr),
      VQ_BINARY("Operator_OrRight", variant, VariantOr),
      VQ_UNARY("Operator_Not", VariantNot),
  };
#undef VQ_VALUE
#undef VQ_BINARY
#undef VQ_UNARY
  // These texts are kept apart from the kVar codes that VarType returns, so a change to a code has
  // to be made here too.
  static const ConstantDescriptor constants[] = {
      {0, "TypeNil", 1, "0"},      {0, "TypeInteger", 1, "2"}, {0, "TypeLong", 1, "3"},
      {0, "TypeSingle", 1, "4"},   {0, "TypeDouble", 1, "5"},  {0, "TypeCurrency", 1, "6"},
      {0, "TypeDate", 1, "7"},     {0, "TypeString", 1, "8"},  {0, "TypeObject", 1, "9"},
      {0, "TypeBoolean", 1, "11"}, {0, "TypeColor", 1, "16"},
  };
  ConvertConstantDescriptors(&d, constants, CountOf(constants));
  // The instance size is that of a bare RuntimeObject, as Variant adds no fields; the values live
  // in the box classes. Row counts are taken from the arrays, so a new row needs no other edit.
  return CompleteBuiltinDefinition(
      d, "Variant", {int32_t(sizeof(RuntimeObject)), {}, {}, properties, CountOf(properties), methods, CountOf(methods)});
}
