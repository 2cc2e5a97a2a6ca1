// The TextInputStream and TextOutputStream class definitions, built from their
// descriptor tables.
#include <cstddef>

#include "files/streams/StreamClasses.h"
#include "files/streams/TextStreams.h"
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

}  // namespace

ObjectDefinition* GetTextInputStreamDefinition() {
  static ObjectDefinition d;
  if (!d.className.IsEmpty()) return &d;
  const TypeReference* text = BuiltinType(kTypeString);
  const TypeReference* boolean = BuiltinType(kTypeBoolean);
  const TypeReference* integer = BuiltinType(kTypeInteger);
  ObjectDefinition* encoding = GetTextEncodingDefinition();
  static ParameterRecord countAndEncoding[] = {{"Count", integer, 0, 0, 0, 0}, {"encoding", encoding, 0, 1, 0, 0}};
  static ParameterRecord encodingOnly[] = {{"encoding", encoding, 0, 1, 0, 0}};
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Encoding", encoding, Code(&objGetter), "objGetter", Code(&objSetter), "objSetter",
       int32_t(offsetof(TextInputStreamObject, encoding)), 0},
      {kDescriptorConsole, "PositionB", BuiltinType(kTypeUInt64), Code(&TextInputStreamGetPosition),
       "TextInputStreamGetPosition", Code(&TextInputStreamSetPosition), "TextInputStreamSetPosition", 0, 0},
      {kDescriptorConsole, "LastErrorCode", integer, Code(&TextInputStreamLastErrorGetter),
       "TextInputStreamLastErrorGetter", nullptr, nullptr, 0, 0},
  };
  static MethodDescriptor methods[] = {
      ConsoleMethod("Read", text, countAndEncoding, 2, VQ_FUNCTION_REF(TextInputStreamRead)),
      ConsoleMethod("ReadLine", text, encodingOnly, 1, VQ_FUNCTION_REF(TextInputStreamReadLine)),
      ConsoleMethod("ReadAll", text, encodingOnly, 1, VQ_FUNCTION_REF(TextInputStreamReadAll)),
      ConsoleMethod("Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(TextInputStreamClose)),
      ConsoleMethod("EOF", boolean, nullptr, 0, VQ_FUNCTION_REF(TextInputStreamEOF)),
      ConsoleMethod("ReadError", boolean, nullptr, 0, VQ_FUNCTION_REF(TextInputStreamLastErrorGetter)),
      ConsoleMethod("Constructor", nullptr, kHandleAndType, 2, VQ_FUNCTION_REF(TextInputStreamHandleCtor)),
      ConsoleMethod("Handle", integer, kType, 1, VQ_FUNCTION_REF(TextInputStreamHandleGetter)),
  };
  return DefineStreamClass(
      d, "TextInputStream",
      {int32_t(sizeof(TextInputStreamObject)), VQ_FUNCTION_REF(TextInputStreamInitializer),
       VQ_FUNCTION_REF(TextInputStreamDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      true, false);
}

ObjectDefinition* GetTextOutputStreamDefinition() {
  static ObjectDefinition d;
  if (!d.className.IsEmpty()) return &d;
  const TypeReference* text = BuiltinType(kTypeString);
  const TypeReference* boolean = BuiltinType(kTypeBoolean);
  const TypeReference* integer = BuiltinType(kTypeInteger);
  static ParameterRecord lineParameter[] = {{"Line", text, 0, 1, 0, 0}};
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Delimiter", text, Code(&stringGetter), "stringGetter", Code(&stringSetter), "stringSetter",
       int32_t(offsetof(TextOutputStreamObject, delimiter)), 0},
      {kDescriptorConsole, "LastErrorCode", integer, Code(&TextOutputStreamLastErrorGetter),
       "TextOutputStreamLastErrorGetter", nullptr, nullptr, 0, 0},
  };
  static MethodDescriptor methods[] = {
      ConsoleMethod("WriteLine", nullptr, lineParameter, 1, VQ_FUNCTION_REF(TextOutputStreamWriteLine)),
      ConsoleMethod("Write", nullptr, lineParameter, 1, VQ_FUNCTION_REF(TextOutputStreamWrite)),
      ConsoleMethod("Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(TextOutputStreamClose)),
      ConsoleMethod("Flush", nullptr, nullptr, 0, VQ_FUNCTION_REF(TextOutputStreamFlush)),
      ConsoleMethod("WriteError", boolean, nullptr, 0, VQ_FUNCTION_REF(TextOutputStreamLastErrorGetter)),
      ConsoleMethod("Constructor", nullptr, kHandleAndType, 2, VQ_FUNCTION_REF(TextOutputStreamHandleCtor)),
      ConsoleMethod("Handle", integer, kType, 1, VQ_FUNCTION_REF(TextOutputStreamHandleGetter)),
  };
  return DefineStreamClass(
      d, "TextOutputStream",
      {int32_t(sizeof(TextOutputStreamObject)), VQ_FUNCTION_REF(TextOutputStreamInitializer),
       VQ_FUNCTION_REF(TextOutputStreamDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      false, true);
}
