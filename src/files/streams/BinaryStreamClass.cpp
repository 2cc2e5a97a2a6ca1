// The BinaryStream class definition, built from its descriptor tables; the
// methods are in their registration order.
#include <cstddef>

#include "files/streams/BinaryStream.h"
#include "files/streams/StreamClasses.h"
#include "runtime/memory/MemoryBlock.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/encodings/TextEncodingObject.h"

using namespace stream_classes;

namespace {

// Describes the BinaryStream class to the runtime as tables: the names a program can use, their
// parameter and result types, and the C function behind each. The method rows point to the
// parameter rows above them, and some parameter rows serve several methods.
// GetBinaryStreamDefinition first fills in the parameter types that are classes, then hands the
// tables to DefineStreamClass, which builds the class only while its definition has no name. The
// tables have static storage, so pointers to them stay valid after the call.
constexpr const TypeReference* T(BuiltinTypeIndex index) { return BuiltinType(index); }

// One-parameter rows named value, by type.
ParameterRecord gInt8[] = {{"value", T(kTypeInt8), 0, 0, 0, 0}};
ParameterRecord gInt16[] = {{"value", T(kTypeInt16), 0, 0, 0, 0}};
// Shared by WriteByte, WriteShort, WriteLong and WriteInt32, so a change here reaches all of them.
// The first two accept a full Integer, and their functions cut it to 8 or 16 bits.
ParameterRecord gInteger[] = {{"value", T(kTypeInteger), 0, 0, 0, 0}};
ParameterRecord gInt64[] = {{"value", T(kTypeInt64), 0, 0, 0, 0}};
ParameterRecord gUInt8[] = {{"value", T(kTypeUInt8), 0, 0, 0, 0}};
ParameterRecord gUInt16[] = {{"value", T(kTypeUInt16), 0, 0, 0, 0}};
ParameterRecord gUInt32[] = {{"value", T(kTypeUInt32), 0, 0, 0, 0}};
ParameterRecord gUInt64[] = {{"value", T(kTypeUInt64), 0, 0, 0, 0}};
ParameterRecord gCurrency[] = {{"value", T(kTypeCurrency), 0, 0, 0, 0}};
// Serves WriteSingle as well as WriteDouble; the narrowing to 32 bits happens in
// BinaryStreamWriteFloat, not at the call.
ParameterRecord gDouble[] = {{"value", T(kTypeDouble), 0, 0, 0, 0}};
ParameterRecord gBoolean[] = {{"value", T(kTypeBoolean), 0, 0, 0, 0}};
// Shared by Write and WritePString, which take the same argument but store it differently: only
// WritePString puts a length byte in front.
ParameterRecord gString[] = {{"value", T(kTypeString), 0, 0, 0, 0}};
ParameterRecord gAString[] = {{"aString", T(kTypeString), 0, 0, 0, 0}};
// The type is a class definition that comes from a function call, so it starts as nil and is set
// in GetBinaryStreamDefinition.
ParameterRecord gABlock[] = {{"aMemoryBlock", nullptr, 0, 0, 0, 0}};
ParameterRecord gEncoding[] = {{"encoding", nullptr, 0, 1, 0, 0}};
// The order of the two rows matters: the encoding's type is filled in by index 1, and
// BinaryStreamRead takes the count before the encoding.
ParameterRecord gCountAndEncoding[] = {{"byteCount", T(kTypeInteger), 0, 0, 0, 0}, {"encoding", nullptr, 0, 1, 0, 0}};

}  // namespace

// Also called by NewBinaryStream for the streams it makes, so it can run many times. The parameter
// types are assigned on every call, while the class itself is built once, behind the name test in
// DefineStreamClass.
ObjectDefinition* GetBinaryStreamDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  // These assignments come before DefineStreamClass so that the class is not built from parameter
  // rows whose type is still nil. The method table holds the arrays' addresses, so it sees the
  // types set here.
  gABlock[0].parameterType = GetMemoryBlockDefinition();
  gEncoding[0].parameterType = GetTextEncodingDefinition();
  // Index 1 is the encoding; index 0, the byte count, already has its type from the table.
  gCountAndEncoding[1].parameterType = GetTextEncodingDefinition();
  constexpr const TypeReference* uint64 = T(kTypeUInt64);
  // LittleEndian uses the generic Boolean accessors, which find the field by its offset, so the
  // field must stay one that they can read and write. Length, Position and LastErrorCode have
  // functions of their own and leave the offset 0. LastErrorCode has no setter and is therefore
  // read-only.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "LittleEndian", T(kTypeBoolean), VQ_CODE(boolGetter), "boolGetter", VQ_CODE(boolSetter),
       "boolSetter", int32_t(offsetof(BinaryStreamObject, littleEndian)), 0},
      {kDescriptorConsole, "Length", uint64, VQ_CODE(BinaryStreamGetLength), "BinaryStreamGetLength",
       VQ_CODE(BinaryStreamSetLength), "BinaryStreamSetLength", 0, 0},
      {kDescriptorConsole, "Position", uint64, VQ_CODE(BinaryStreamGetPosition), "BinaryStreamGetPosition",
       VQ_CODE(BinaryStreamSetPosition), "BinaryStreamSetPosition", 0, 0},
      {kDescriptorConsole, "LastErrorCode", T(kTypeInteger), VQ_CODE(BinaryStreamLastErrorGetter),
       "BinaryStreamLastErrorGetter", nullptr, nullptr, 0, 0},
  };
  // The number after each parameter array must match its rows: 2 for Read, 1 for ReadPString. Some
  // names share a function: ReadInt32 is ReadLong and WriteInt32 is WriteLong. ReadError and
  // WriteError both return the last error code as a Boolean, so they cannot tell a failed read
  // from a failed write. The Constructor rows differ only in their parameters: a string, a memory
  // block, or a handle with its type. A result type has to agree with what the C function returns,
  // which is why ReadSingle is declared as Double.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("ReadByte", T(kTypeInteger), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadByte)),
      VQ_CONSOLE_METHOD("ReadShort", T(kTypeInteger), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadShort)),
      VQ_CONSOLE_METHOD("ReadLong", T(kTypeInteger), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadLong)),
      VQ_CONSOLE_METHOD("WriteByte", nullptr, gInteger, 1, VQ_FUNCTION_REF(BinaryStreamWriteByte)),
      VQ_CONSOLE_METHOD("WriteShort", nullptr, gInteger, 1, VQ_FUNCTION_REF(BinaryStreamWriteShort)),
      VQ_CONSOLE_METHOD("WriteLong", nullptr, gInteger, 1, VQ_FUNCTION_REF(BinaryStreamWriteLong)),
      VQ_CONSOLE_METHOD("ReadInt8", T(kTypeInt8), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadInt8)),
      VQ_CONSOLE_METHOD("ReadInt16", T(kTypeInt16), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadInt16)),
      VQ_CONSOLE_METHOD("ReadInt32", T(kTypeInteger), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadLong)),
      VQ_CONSOLE_METHOD("ReadInt64", T(kTypeInt64), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadInt64)),
      VQ_CONSOLE_METHOD("ReadUInt8", T(kTypeUInt8), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadUInt8)),
      VQ_CONSOLE_METHOD("ReadUInt16", T(kTypeUInt16), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadUInt16)),
      VQ_CONSOLE_METHOD("ReadUInt32", T(kTypeUInt32), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadUInt32)),
      VQ_CONSOLE_METHOD("ReadUInt64", uint64, nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadUInt64)),
      VQ_CONSOLE_METHOD("ReadCurrency", T(kTypeCurrency), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadCurrency)),
      VQ_CONSOLE_METHOD("ReadPString", T(kTypeString), gEncoding, 1, VQ_FUNCTION_REF(BinaryStreamReadPString)),
      VQ_CONSOLE_METHOD("ReadSingle", T(kTypeDouble), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadFloat)),
      VQ_CONSOLE_METHOD("ReadDouble", T(kTypeDouble), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadDouble)),
      VQ_CONSOLE_METHOD("ReadBoolean", T(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadBoolean)),
      VQ_CONSOLE_METHOD("Read", T(kTypeString), gCountAndEncoding, 2, VQ_FUNCTION_REF(BinaryStreamRead)),
      VQ_CONSOLE_METHOD("WriteInt8", nullptr, gInt8, 1, VQ_FUNCTION_REF(BinaryStreamWriteInt8)),
      VQ_CONSOLE_METHOD("WriteInt16", nullptr, gInt16, 1, VQ_FUNCTION_REF(BinaryStreamWriteInt16)),
      VQ_CONSOLE_METHOD("WriteInt32", nullptr, gInteger, 1, VQ_FUNCTION_REF(BinaryStreamWriteLong)),
      VQ_CONSOLE_METHOD("WriteInt64", nullptr, gInt64, 1, VQ_FUNCTION_REF(BinaryStreamWriteInt64)),
      VQ_CONSOLE_METHOD("WriteUInt8", nullptr, gUInt8, 1, VQ_FUNCTION_REF(BinaryStreamWriteUInt8)),
      VQ_CONSOLE_METHOD("WriteUInt16", nullptr, gUInt16, 1, VQ_FUNCTION_REF(BinaryStreamWriteUInt16)),
      VQ_CONSOLE_METHOD("WriteUInt32", nullptr, gUInt32, 1, VQ_FUNCTION_REF(BinaryStreamWriteUInt32)),
      VQ_CONSOLE_METHOD("WriteUInt64", nullptr, gUInt64, 1, VQ_FUNCTION_REF(BinaryStreamWriteUInt64)),
      VQ_CONSOLE_METHOD("WriteCurrency", nullptr, gCurrency, 1, VQ_FUNCTION_REF(BinaryStreamWriteCurrency)),
      VQ_CONSOLE_METHOD("WritePString", nullptr, gString, 1, VQ_FUNCTION_REF(BinaryStreamWritePString)),
      VQ_CONSOLE_METHOD("WriteSingle", nullptr, gDouble, 1, VQ_FUNCTION_REF(BinaryStreamWriteFloat)),
      VQ_CONSOLE_METHOD("WriteDouble", nullptr, gDouble, 1, VQ_FUNCTION_REF(BinaryStreamWriteDouble)),
      VQ_CONSOLE_METHOD("WriteBoolean", nullptr, gBoolean, 1, VQ_FUNCTION_REF(BinaryStreamWriteBoolean)),
      VQ_CONSOLE_METHOD("Write", nullptr, gString, 1, VQ_FUNCTION_REF(BinaryStreamWrite)),
      VQ_CONSOLE_METHOD("Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(BinaryStreamClose)),
      VQ_CONSOLE_METHOD("Flush", nullptr, nullptr, 0, VQ_FUNCTION_REF(BinaryStreamFlush)),
      VQ_CONSOLE_METHOD("WriteError", T(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamLastErrorGetter)),
      VQ_CONSOLE_METHOD("EOF", T(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamEOF)),
      VQ_CONSOLE_METHOD("ReadError", T(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamLastErrorGetter)),
      VQ_CONSOLE_METHOD("Constructor", nullptr, gAString, 1, VQ_FUNCTION_REF(BinaryStringStringCtor)),
      VQ_CONSOLE_METHOD("Constructor", nullptr, gABlock, 1, VQ_FUNCTION_REF(BinaryStringMemoryBlockCtor)),
      VQ_CONSOLE_METHOD("Constructor", nullptr, kHandleAndType, 2, VQ_FUNCTION_REF(BinaryStreamHandleCtor)),
      VQ_CONSOLE_METHOD("Handle", T(kTypeInteger), kType, 1, VQ_FUNCTION_REF(BinaryStreamHandleGetter)),
  };
  // CountOf takes the row counts from the arrays, so a new property or method needs no change
  // here. The instance size follows the struct in the same way. The two true values make the class
  // both Readable and Writeable.
  return DefineStreamClass(
      d, "BinaryStream",
      {int32_t(sizeof(BinaryStreamObject)), VQ_FUNCTION_REF(BinaryStreamInitializer),
       VQ_FUNCTION_REF(BinaryStreamDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      true, true);
}
