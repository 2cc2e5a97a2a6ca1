// The BinaryStream class definition, built from its descriptor tables; the
// methods are in their registration order.
#include <cstddef>

#include "files/streams/BinaryStream.h"
#include "files/streams/StreamClasses.h"
#include "runtime/memory/MemoryBlock.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/text/TextEncodingObject.h"

using namespace stream_classes;

namespace {

template <typename Function>
void* Code(Function* f) {
  return reinterpret_cast<void*>(f);
}

const TypeReference* T(BuiltinTypeIndex index) { return BuiltinType(index); }

// One-parameter rows named value, by type.
ParameterRecord gInt8[] = {{"value", T(kTypeInt8), 0, 0, 0, 0}};
ParameterRecord gInt16[] = {{"value", T(kTypeInt16), 0, 0, 0, 0}};
ParameterRecord gInteger[] = {{"value", T(kTypeInteger), 0, 0, 0, 0}};
ParameterRecord gInt64[] = {{"value", T(kTypeInt64), 0, 0, 0, 0}};
ParameterRecord gUInt8[] = {{"value", T(kTypeUInt8), 0, 0, 0, 0}};
ParameterRecord gUInt16[] = {{"value", T(kTypeUInt16), 0, 0, 0, 0}};
ParameterRecord gUInt32[] = {{"value", T(kTypeUInt32), 0, 0, 0, 0}};
ParameterRecord gUInt64[] = {{"value", T(kTypeUInt64), 0, 0, 0, 0}};
ParameterRecord gCurrency[] = {{"value", T(kTypeCurrency), 0, 0, 0, 0}};
ParameterRecord gDouble[] = {{"value", T(kTypeDouble), 0, 0, 0, 0}};
ParameterRecord gBoolean[] = {{"value", T(kTypeBoolean), 0, 0, 0, 0}};
ParameterRecord gString[] = {{"value", T(kTypeString), 0, 0, 0, 0}};
ParameterRecord gAString[] = {{"aString", T(kTypeString), 0, 0, 0, 0}};
ParameterRecord gABlock[] = {{"aMemoryBlock", nullptr, 0, 0, 0, 0}};
ParameterRecord gEncoding[] = {{"encoding", nullptr, 0, 1, 0, 0}};
ParameterRecord gCountAndEncoding[] = {{"byteCount", T(kTypeInteger), 0, 0, 0, 0}, {"encoding", nullptr, 0, 1, 0, 0}};

}  // namespace

ObjectDefinition* GetBinaryStreamDefinition() {
  static ObjectDefinition d;
  if (!d.className.IsEmpty()) return &d;
  gABlock[0].parameterType = GetMemoryBlockDefinition();
  gEncoding[0].parameterType = GetTextEncodingDefinition();
  gCountAndEncoding[1].parameterType = GetTextEncodingDefinition();
  const TypeReference* uint64 = T(kTypeUInt64);
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "LittleEndian", T(kTypeBoolean), Code(&boolGetter), "boolGetter", Code(&boolSetter),
       "boolSetter", int32_t(offsetof(BinaryStreamObject, littleEndian)), 0},
      {kDescriptorConsole, "Length", uint64, Code(&BinaryStreamGetLength), "BinaryStreamGetLength",
       Code(&BinaryStreamSetLength), "BinaryStreamSetLength", 0, 0},
      {kDescriptorConsole, "Position", uint64, Code(&BinaryStreamGetPosition), "BinaryStreamGetPosition",
       Code(&BinaryStreamSetPosition), "BinaryStreamSetPosition", 0, 0},
      {kDescriptorConsole, "LastErrorCode", T(kTypeInteger), Code(&BinaryStreamLastErrorGetter),
       "BinaryStreamLastErrorGetter", nullptr, nullptr, 0, 0},
  };
  static MethodDescriptor methods[] = {
      ConsoleMethod("ReadByte", T(kTypeInteger), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadByte)),
      ConsoleMethod("ReadShort", T(kTypeInteger), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadShort)),
      ConsoleMethod("ReadLong", T(kTypeInteger), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadLong)),
      ConsoleMethod("WriteByte", nullptr, gInteger, 1, VQ_FUNCTION_REF(BinaryStreamWriteByte)),
      ConsoleMethod("WriteShort", nullptr, gInteger, 1, VQ_FUNCTION_REF(BinaryStreamWriteShort)),
      ConsoleMethod("WriteLong", nullptr, gInteger, 1, VQ_FUNCTION_REF(BinaryStreamWriteLong)),
      ConsoleMethod("ReadInt8", T(kTypeInt8), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadInt8)),
      ConsoleMethod("ReadInt16", T(kTypeInt16), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadInt16)),
      ConsoleMethod("ReadInt32", T(kTypeInteger), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadLong)),
      ConsoleMethod("ReadInt64", T(kTypeInt64), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadInt64)),
      ConsoleMethod("ReadUInt8", T(kTypeUInt8), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadUInt8)),
      ConsoleMethod("ReadUInt16", T(kTypeUInt16), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadUInt16)),
      ConsoleMethod("ReadUInt32", T(kTypeUInt32), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadUInt32)),
      ConsoleMethod("ReadUInt64", uint64, nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadUInt64)),
      ConsoleMethod("ReadCurrency", T(kTypeCurrency), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadCurrency)),
      ConsoleMethod("ReadPString", T(kTypeString), gEncoding, 1, VQ_FUNCTION_REF(BinaryStreamReadPString)),
      ConsoleMethod("ReadSingle", T(kTypeDouble), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadFloat)),
      ConsoleMethod("ReadDouble", T(kTypeDouble), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadDouble)),
      ConsoleMethod("ReadBoolean", T(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamReadBoolean)),
      ConsoleMethod("Read", T(kTypeString), gCountAndEncoding, 2, VQ_FUNCTION_REF(BinaryStreamRead)),
      ConsoleMethod("WriteInt8", nullptr, gInt8, 1, VQ_FUNCTION_REF(BinaryStreamWriteInt8)),
      ConsoleMethod("WriteInt16", nullptr, gInt16, 1, VQ_FUNCTION_REF(BinaryStreamWriteInt16)),
      ConsoleMethod("WriteInt32", nullptr, gInteger, 1, VQ_FUNCTION_REF(BinaryStreamWriteLong)),
      ConsoleMethod("WriteInt64", nullptr, gInt64, 1, VQ_FUNCTION_REF(BinaryStreamWriteInt64)),
      ConsoleMethod("WriteUInt8", nullptr, gUInt8, 1, VQ_FUNCTION_REF(BinaryStreamWriteUInt8)),
      ConsoleMethod("WriteUInt16", nullptr, gUInt16, 1, VQ_FUNCTION_REF(BinaryStreamWriteUInt16)),
      ConsoleMethod("WriteUInt32", nullptr, gUInt32, 1, VQ_FUNCTION_REF(BinaryStreamWriteUInt32)),
      ConsoleMethod("WriteUInt64", nullptr, gUInt64, 1, VQ_FUNCTION_REF(BinaryStreamWriteUInt64)),
      ConsoleMethod("WriteCurrency", nullptr, gCurrency, 1, VQ_FUNCTION_REF(BinaryStreamWriteCurrency)),
      ConsoleMethod("WritePString", nullptr, gString, 1, VQ_FUNCTION_REF(BinaryStreamWritePString)),
      ConsoleMethod("WriteSingle", nullptr, gDouble, 1, VQ_FUNCTION_REF(BinaryStreamWriteFloat)),
      ConsoleMethod("WriteDouble", nullptr, gDouble, 1, VQ_FUNCTION_REF(BinaryStreamWriteDouble)),
      ConsoleMethod("WriteBoolean", nullptr, gBoolean, 1, VQ_FUNCTION_REF(BinaryStreamWriteBoolean)),
      ConsoleMethod("Write", nullptr, gString, 1, VQ_FUNCTION_REF(BinaryStreamWrite)),
      ConsoleMethod("Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(BinaryStreamClose)),
      ConsoleMethod("Flush", nullptr, nullptr, 0, VQ_FUNCTION_REF(BinaryStreamFlush)),
      ConsoleMethod("WriteError", T(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamLastErrorGetter)),
      ConsoleMethod("EOF", T(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamEOF)),
      ConsoleMethod("ReadError", T(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(BinaryStreamLastErrorGetter)),
      ConsoleMethod("Constructor", nullptr, gAString, 1, VQ_FUNCTION_REF(BinaryStringStringCtor)),
      ConsoleMethod("Constructor", nullptr, gABlock, 1, VQ_FUNCTION_REF(BinaryStringMemoryBlockCtor)),
      ConsoleMethod("Constructor", nullptr, kHandleAndType, 2, VQ_FUNCTION_REF(BinaryStreamHandleCtor)),
      ConsoleMethod("Handle", T(kTypeInteger), kType, 1, VQ_FUNCTION_REF(BinaryStreamHandleGetter)),
  };
  return DefineStreamClass(
      d, "BinaryStream",
      {int32_t(sizeof(BinaryStreamObject)), VQ_FUNCTION_REF(BinaryStreamInitializer),
       VQ_FUNCTION_REF(BinaryStreamDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      true, true);
}
