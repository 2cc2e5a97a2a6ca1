// The TextInputStream and TextOutputStream class definitions, built from their
// descriptor tables.
#include <cstddef>

#include "files/streams/StreamClasses.h"
#include "files/streams/TextStreams.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/encodings/TextEncodingObject.h"

using namespace stream_classes;

namespace {

}  // namespace

// Builds the definitions that bind the names of the two text stream classes to their entry points.
// Each getter lays out static tables of parameters, properties and methods, then hands them to
// DefineStreamClass with the instance size, initializer and destructor. Properties that are plain
// fields go through generic accessors and a field offset, while computed ones name their own
// functions and leave the offset 0. The tables point at one another, so parameter rows, their
// counts and the function signatures have to change together.
ObjectDefinition* GetTextInputStreamDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // The TextEncoding class, known from its getter, is written into the rows
  // that name it after they are made.
  ObjectDefinition* encoding = GetTextEncodingDefinition();
  // Static because the method rows below keep pointers to these records after the getter returns.
  static ParameterRecord countAndEncoding[] = {{"Count", integer, 0, 0, 0, 0}, {"encoding", nullptr, 0, 1, 0, 0}};
  static ParameterRecord encodingOnly[] = {{"encoding", nullptr, 0, 1, 0, 0}};
  // Encoding has to stay the first row, since its type is filled in by index below. It is read and
  // written straight in the object's field, so a new value applies to the next read that passes no
  // encoding of its own. LastErrorCode has no setter and is therefore read-only.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Encoding", nullptr, VQ_CODE(objGetter), "objGetter", VQ_CODE(objSetter), "objSetter",
       int32_t(offsetof(TextInputStreamObject, encoding)), 0},
      {kDescriptorConsole, "PositionB", BuiltinType(kTypeUInt64), VQ_CODE(TextInputStreamGetPosition),
       "TextInputStreamGetPosition", VQ_CODE(TextInputStreamSetPosition), "TextInputStreamSetPosition", 0, 0},
      {kDescriptorConsole, "LastErrorCode", integer, VQ_CODE(TextInputStreamLastErrorGetter),
       "TextInputStreamLastErrorGetter", nullptr, nullptr, 0, 0},
  };
  // Index 1 is the row after Count. These three assignments must come before the tables are handed
  // to DefineStreamClass, or the rows would still carry a null type.
  countAndEncoding[1].parameterType = encoding;
  encodingOnly[0].parameterType = encoding;
  properties[0].type = encoding;
  // The number after each parameter table is its row count, written by hand: 2 for Read, 1 for
  // ReadLine. ReadError and LastErrorCode share one function and differ only in declared type, so
  // an error code of 2 reads as true from the one and 2 from the other.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("Read", text, countAndEncoding, 2, VQ_FUNCTION_REF(TextInputStreamRead)),
      VQ_CONSOLE_METHOD("ReadLine", text, encodingOnly, 1, VQ_FUNCTION_REF(TextInputStreamReadLine)),
      VQ_CONSOLE_METHOD("ReadAll", text, encodingOnly, 1, VQ_FUNCTION_REF(TextInputStreamReadAll)),
      VQ_CONSOLE_METHOD("Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(TextInputStreamClose)),
      VQ_CONSOLE_METHOD("EOF", boolean, nullptr, 0, VQ_FUNCTION_REF(TextInputStreamEOF)),
      VQ_CONSOLE_METHOD("ReadError", boolean, nullptr, 0, VQ_FUNCTION_REF(TextInputStreamLastErrorGetter)),
      VQ_CONSOLE_METHOD("Constructor", nullptr, kHandleAndType, 2, VQ_FUNCTION_REF(TextInputStreamHandleCtor)),
      VQ_CONSOLE_METHOD("Handle", integer, kType, 1, VQ_FUNCTION_REF(TextInputStreamHandleGetter)),
  };
  // The row counts come from the tables themselves, so a new property or method row needs no
  // change here. The two closing flags are the reverse of those for TextOutputStream.
  return DefineStreamClass(
      d, "TextInputStream",
      {int32_t(sizeof(TextInputStreamObject)), VQ_FUNCTION_REF(TextInputStreamInitializer),
       VQ_FUNCTION_REF(TextInputStreamDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      true, false);
}

ObjectDefinition* GetTextOutputStreamDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // WriteLine and Write share this one record, so a change to it alters both.
  static ParameterRecord lineParameter[] = {{"Line", text, 0, 1, 0, 0}};
  // Setting Delimiter runs no code of the stream itself; it takes effect because LineEnd looks at
  // the field again for every line.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Delimiter", text, VQ_CODE(stringGetter), "stringGetter", VQ_CODE(stringSetter),
          "stringSetter",
       int32_t(offsetof(TextOutputStreamObject, delimiter)), 0},
      {kDescriptorConsole, "LastErrorCode", integer, VQ_CODE(TextOutputStreamLastErrorGetter),
       "TextOutputStreamLastErrorGetter", nullptr, nullptr, 0, 0},
  };
  // Every name here leads to a function that checks for a nil object itself. Constructor is the
  // route for an operating-system handle; streams made by NewTextOutputStream get their byte
  // stream without it.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("WriteLine", nullptr, lineParameter, 1, VQ_FUNCTION_REF(TextOutputStreamWriteLine)),
      VQ_CONSOLE_METHOD("Write", nullptr, lineParameter, 1, VQ_FUNCTION_REF(TextOutputStreamWrite)),
      VQ_CONSOLE_METHOD("Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(TextOutputStreamClose)),
      VQ_CONSOLE_METHOD("Flush", nullptr, nullptr, 0, VQ_FUNCTION_REF(TextOutputStreamFlush)),
      VQ_CONSOLE_METHOD("WriteError", boolean, nullptr, 0, VQ_FUNCTION_REF(TextOutputStreamLastErrorGetter)),
      VQ_CONSOLE_METHOD("Constructor", nullptr, kHandleAndType, 2, VQ_FUNCTION_REF(TextOutputStreamHandleCtor)),
      VQ_CONSOLE_METHOD("Handle", integer, kType, 1, VQ_FUNCTION_REF(TextOutputStreamHandleGetter)),
  };
  // The size comes from the struct, so a field added there is covered, and the delimiter's offset
  // above follows it as well.
  return DefineStreamClass(
      d, "TextOutputStream",
      {int32_t(sizeof(TextOutputStreamObject)), VQ_FUNCTION_REF(TextOutputStreamInitializer),
       VQ_FUNCTION_REF(TextOutputStreamDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      false, true);
}
