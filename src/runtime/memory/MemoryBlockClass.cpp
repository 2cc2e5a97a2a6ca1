// The MemoryBlock class definition: its constant, two properties and methods,
// each method naming the entry points of its read and assignment forms.
#include "runtime/memory/MemoryBlock.h"

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/encodings/TextEncodingObject.h"

namespace {

// Shortens the result and property types in the tables below; the parameter records call
// BuiltinType directly.
constexpr const TypeReference* T(BuiltinTypeIndex index) { return BuiltinType(index); }

// Shared by every method row that takes just an offset, from Long to the one-parameter MidB, so a
// change here changes the declared parameter of them all. The assigned value of a setter is not
// listed in these records.
ParameterRecord gOffset[] = {{"offset", BuiltinType(kTypeInteger), 0, 0, 0, 0}};
// Shared by the constructor, LeftB and RightB.
ParameterRecord gBytes[] = {{"bytes", BuiltinType(kTypeInteger), 0, 0, 0, 0}};
// Serves the assignment form of StringValue and the MidB form with a length.
ParameterRecord gOffsetLength[] = {{"offset", BuiltinType(kTypeInteger), 0, 0, 0, 0},
                                   {"length", BuiltinType(kTypeInteger), 0, 0, 0, 0}};
// The order must match memoryGetColor and memorySetColor, which take offset, then bits; the colour
// itself follows as the assigned value.
ParameterRecord gColor[] = {{"offset", BuiltinType(kTypeInteger), 0, 0, 0, 0},
                            {"bits", BuiltinType(kTypeInteger), 0, 0, 0, 0}};
// Only the reading form of StringValue takes an encoding. Its type is no builtin one, so it starts
// as null and is filled in when the definition is built, by index: the encoding has to stay the
// third record.
ParameterRecord gStringValue[] = {{"offset", BuiltinType(kTypeInteger), 0, 0, 0, 0},
                                  {"length", BuiltinType(kTypeInteger), 0, 0, 0, 0},
                                  {"encoding", nullptr, 0, 1, 0, 0}};
// The text that the Operator_Convert row for MemoryBlockFromStringOperator takes.
ParameterRecord gStringParameter[] = {{"value", BuiltinType(kTypeString), 0, 0, 0, 0}};
ParameterRecord gPtrParameter[] = {{"value", BuiltinType(kTypePtr), 0, 0, 0, 0}};
// The other operand of Operator_Add and Operator_Compare. Its type is the MemoryBlock definition
// itself, which has no address to name until GetMemoryBlockDefinition runs.
ParameterRecord gBlockParameter[] = {{"value", nullptr, 0, 0, 0, 0}};

}  // namespace

// Builds the definition in order: the parameter types missing from the records, the tables, the
// result types that refer to the class itself, the constants, and last the completion that takes
// it all together.
ObjectDefinition* GetMemoryBlockDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  // Both types are set before the method table that points at these records is handed on;
  // otherwise the encoding and the block operands would be declared without a type.
  gStringValue[2].parameterType = GetTextEncodingDefinition();
  gBlockParameter[0].parameterType = &d;
  // The value is given as text, "-1", not as a number.
  static const ConstantDescriptor constants[] = {{0, "SizeUnknown", 1, "-1"}};
  // LittleEndian goes through the generic accessors, which are given the offset of the field.
  // Setting it turns no bytes round; it changes how later multi-byte reads and writes take them.
  // Size has entry points of its own because setting it has to change the bytes as well as the
  // number, so its offset is left at 0.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "LittleEndian", T(kTypeBoolean), reinterpret_cast<void*>(&boolGetter), "boolGetter",
       reinterpret_cast<void*>(&boolSetter), "boolSetter", int32_t(offsetof(MemoryBlockObject, littleEndian)), 0},
      {kDescriptorConsole, "Size", T(kTypeInteger), reinterpret_cast<void*>(&memoryBlockGetSize),
       "memoryBlockGetSize", reinterpret_cast<void*>(&memoryBlockSetSize), "memoryBlockSetSize", 0, 0},
  };
  // Where a row has two functions, the first reads and the second assigns; a row with one can only
  // be called. Int32Value and Long share one pair. StringValue is split in two because its forms
  // differ in parameters: assigning takes offset and length, with an empty read reference, and
  // reading adds the encoding. Of the four Operator_Convert rows, those without a parameter
  // convert the block to a string or pointer, and those with one fill the block from it. Rows
  // answering a MemoryBlock start with a null result type, so a new one needs its name in the loop
  // below.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("Long", T(kTypeInteger), gOffset, 1, VQ_FUNCTION_REF(memoryGetLong),
          VQ_FUNCTION_REF(memorySetLong)),
      VQ_CONSOLE_METHOD("Short", T(kTypeInteger), gOffset, 1, VQ_FUNCTION_REF(memoryGetShort),
          VQ_FUNCTION_REF(memorySetShort)),
      VQ_CONSOLE_METHOD("UShort", T(kTypeInteger), gOffset, 1, VQ_FUNCTION_REF(memoryGetUShort),
          VQ_FUNCTION_REF(memorySetShort)),
      VQ_CONSOLE_METHOD("Byte", T(kTypeInteger), gOffset, 1, VQ_FUNCTION_REF(memoryGetByte),
          VQ_FUNCTION_REF(memorySetByte)),
      VQ_CONSOLE_METHOD("CurrecyValue", T(kTypeCurrency), gOffset, 1, VQ_FUNCTION_REF(memoryGetCurrency),
             VQ_FUNCTION_REF(memorySetCurrency)),
      VQ_CONSOLE_METHOD("Int64Value", T(kTypeInt64), gOffset, 1, VQ_FUNCTION_REF(memoryGetInt64),
          VQ_FUNCTION_REF(memorySetInt64)),
      VQ_CONSOLE_METHOD("UInt64Value", T(kTypeUInt64), gOffset, 1, VQ_FUNCTION_REF(memoryGetUInt64),
             VQ_FUNCTION_REF(memorySetUInt64)),
      VQ_CONSOLE_METHOD("Int32Value", T(kTypeInteger), gOffset, 1, VQ_FUNCTION_REF(memoryGetLong),
          VQ_FUNCTION_REF(memorySetLong)),
      VQ_CONSOLE_METHOD("UInt32Value", T(kTypeUInt32), gOffset, 1, VQ_FUNCTION_REF(memoryGetUInt32),
             VQ_FUNCTION_REF(memorySetUInt32)),
      VQ_CONSOLE_METHOD("Int16Value", T(kTypeInt16), gOffset, 1, VQ_FUNCTION_REF(memoryGetInt16),
          VQ_FUNCTION_REF(memorySetInt16)),
      VQ_CONSOLE_METHOD("UInt16Value", T(kTypeUInt16), gOffset, 1, VQ_FUNCTION_REF(memoryGetUInt16),
             VQ_FUNCTION_REF(memorySetUInt16)),
      VQ_CONSOLE_METHOD("Int8Value", T(kTypeInt8), gOffset, 1, VQ_FUNCTION_REF(memoryGetInt8),
          VQ_FUNCTION_REF(memorySetInt8)),
      VQ_CONSOLE_METHOD("UInt8Value", T(kTypeUInt8), gOffset, 1, VQ_FUNCTION_REF(memoryGetUInt8),
          VQ_FUNCTION_REF(memorySetUInt8)),
      VQ_CONSOLE_METHOD("Ptr", nullptr, gOffset, 1, VQ_FUNCTION_REF(memoryGetPtr), VQ_FUNCTION_REF(memorySetPtr)),
      VQ_CONSOLE_METHOD("PString", T(kTypeString), gOffset, 1, VQ_FUNCTION_REF(memoryGetPString),
             VQ_FUNCTION_REF(memorySetPString)),
      VQ_CONSOLE_METHOD("CString", T(kTypeString), gOffset, 1, VQ_FUNCTION_REF(memoryGetCString),
             VQ_FUNCTION_REF(memorySetCString)),
      VQ_CONSOLE_METHOD("WString", T(kTypeString), gOffset, 1, VQ_FUNCTION_REF(memoryGetWString),
             VQ_FUNCTION_REF(memorySetWString)),
      VQ_CONSOLE_METHOD("SingleValue", T(kTypeDouble), gOffset, 1, VQ_FUNCTION_REF(memoryGetSingle),
             VQ_FUNCTION_REF(memorySetSingle)),
      VQ_CONSOLE_METHOD("DoubleValue", T(kTypeDouble), gOffset, 1, VQ_FUNCTION_REF(memoryGetDouble),
             VQ_FUNCTION_REF(memorySetDouble)),
      VQ_CONSOLE_METHOD("StringValue", T(kTypeString), gOffsetLength, 2, FunctionRef(),
          VQ_FUNCTION_REF(memorySetString)),
      VQ_CONSOLE_METHOD("StringValue", T(kTypeString), gStringValue, 3, VQ_FUNCTION_REF(memoryGetString)),
      VQ_CONSOLE_METHOD("BooleanValue", T(kTypeBoolean), gOffset, 1, VQ_FUNCTION_REF(memoryGetBoolean),
             VQ_FUNCTION_REF(memorySetBoolean)),
      VQ_CONSOLE_METHOD("ColorValue", T(kTypeColor), gColor, 2, VQ_FUNCTION_REF(memoryGetColor),
          VQ_FUNCTION_REF(memorySetColor)),
      VQ_CONSOLE_METHOD("MemoryBlock", nullptr, gBytes, 1, VQ_FUNCTION_REF(memoryBlockNewConstructor)),
      VQ_CONSOLE_METHOD("Operator_Convert", T(kTypeString), nullptr, 0, VQ_FUNCTION_REF(MemoryBlockToStringOperator)),
      VQ_CONSOLE_METHOD("Operator_Convert", nullptr, gStringParameter, 1,
          VQ_FUNCTION_REF(MemoryBlockFromStringOperator)),
      VQ_CONSOLE_METHOD("Operator_Add", nullptr, gBlockParameter, 1, VQ_FUNCTION_REF(MemoryBlockAddOperator)),
      VQ_CONSOLE_METHOD("Operator_Compare", T(kTypeInteger), gBlockParameter, 1,
          VQ_FUNCTION_REF(MemoryBlockCompareOperator)),
      VQ_CONSOLE_METHOD("Operator_Convert", T(kTypePtr), nullptr, 0, VQ_FUNCTION_REF(memoryBlockGetPtr)),
      VQ_CONSOLE_METHOD("Operator_Convert", nullptr, gPtrParameter, 1, VQ_FUNCTION_REF(ConvertPtrToMemoryBlock)),
      VQ_CONSOLE_METHOD("LeftB", nullptr, gBytes, 1, VQ_FUNCTION_REF(MemoryBlockLeftB)),
      VQ_CONSOLE_METHOD("MidB", nullptr, gOffset, 1, VQ_FUNCTION_REF(MemoryBlockMidB2)),
      VQ_CONSOLE_METHOD("MidB", nullptr, gOffsetLength, 2, VQ_FUNCTION_REF(MemoryBlockMidB3)),
      VQ_CONSOLE_METHOD("RightB", nullptr, gBytes, 1, VQ_FUNCTION_REF(MemoryBlockRightB)),
  };
  // The members that answer a MemoryBlock.
  for (const char* name : {"Ptr", "Operator_Add", "LeftB", "MidB", "RightB"}) SetResultType(methods, name, &d);
  // The count comes from the array, here and for the other two tables, so a new row needs no
  // number changed elsewhere.
  ConvertConstantDescriptors(&d, constants, CountOf(constants));
  // The instance size is taken from the struct, so a new field is allowed for here; on 32-bit x86
  // the size assertion in the header has to change with it.
  return CompleteBuiltinDefinition(d, "MemoryBlock",
                                   {int32_t(sizeof(MemoryBlockObject)), VQ_FUNCTION_REF(MemoryBlockInitializer),
                                    VQ_FUNCTION_REF(MemoryBlockFinalizer), properties, CountOf(properties), methods,
                                    CountOf(methods)});
}
