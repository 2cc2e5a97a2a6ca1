// StandardInputStream and StandardOutputStream, and the console entry points:
// registered so that console images load and run, inert on the desktop.
#include "runtime/console/StandardStreams.h"

#include "runtime/app/ApplicationObject.h"
#include "runtime/console/ConsoleApplication.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/strings/StringStorage.h"

namespace {

// Defines the two stream classes and the entry points behind them, none of which moves any data:
// reads return null, writes drop their text and the status calls return 0. Each definition getter
// fills in a static method table, completes its last row with the socket type, and passes it to
// FillStreamDefinition for the settings both classes share. The socket type comes from a
// registered getter if there is one, so SetStandardStreamSocketClass has to run before the
// definitions are built.
constexpr uint32_t kConsoleOnly = kDescriptorConsole | kDescriptorConsoleOnly;
// Matches the fields of StandardStreamObject: the header and one int32_t.
constexpr int32_t kStreamInstanceSize = int32_t(sizeof(RuntimeObject) + sizeof(int32_t));

// The method table must be complete on entry, return types included, because it is converted here.
// The interface comes as a getter and is called only at this point, so its definition is asked for
// while the stream's own is being filled.
void FillStreamDefinition(ObjectDefinition& d, const char* name, MethodDescriptor* methods, int32_t count,
                          ObjectDefinition* (*implemented)()) {
  d.objectSize = kStreamInstanceSize;
  d.targetFlags = TargetFlagsFromDescriptor(kDescriptorConsole);
  d.intrinsic = true;
  ConvertMethodDescriptors(&d, methods, count);
  ObjectDefinition::AddInterface(&d, implemented());
  d.className = string(name);
}

// Null until a socket class is registered; StreamSocketType then falls back to a class type known
// by name alone.
ObjectDefinition* (*gStreamSocketClass)() = nullptr;

// The result is stored in a method row when a stream definition is built, so a getter registered
// after that does not reach the row.
const TypeReference* StreamSocketType() {
  if (gStreamSocketClass) return gStreamSocketClass();
  return ClassTypeNamed("TCPSocket");
}

}  // namespace

void SetStandardStreamSocketClass(ObjectDefinition* (*getter)()) { gStreamSocketClass = getter; }

extern "C" {

// Null stands for no text here, as in the other reading functions.
stringStorage* RuntimeStdInputReadLine(RuntimeObject*) noexcept { return nullptr; }
stringStorage* RuntimeStdInputRead(RuntimeObject*, int32_t, RuntimeObject*) noexcept { return nullptr; }
// Always 0, so the end of input is never reported, though the reading functions give no text.
int32_t RuntimeStdInputEof(RuntimeObject*) noexcept { return 0; }
int32_t RuntimeStdInputError(RuntimeObject*) noexcept { return 0; }
RuntimeObject* RuntimeStdInputAsSocket(RuntimeObject*) noexcept { return nullptr; }

void RuntimeStdOutputStreamWrite(RuntimeObject*, stringStorage*) noexcept {}

void RuntimeStdOutputStreamWriteLine(RuntimeObject* stream, stringStorage* text) noexcept {
  // The stream is tested before its word is read, so a null stream takes the path below.
  // RuntimeConsolePrint drops the text too; the two paths differ only in which function receives
  // it.
  if (stream && reinterpret_cast<StandardStreamObject*>(stream)->word) {
    RuntimeConsolePrint(text);
    return;
  }
  // The line would be the text and the end of line; there is nowhere to write it.
  string line = string(text) + string("\n");
  (void)line;
}

void RuntimeStdOutFlush(RuntimeObject*) noexcept {}
int32_t RuntimeStdOutputError(RuntimeObject*) noexcept { return 0; }
RuntimeObject* RuntimeStdOutputAsSocket(RuntimeObject*) noexcept { return nullptr; }

void RuntimeConsolePrint(stringStorage*) noexcept {}
stringStorage* RuntimeConsoleInput() noexcept { return nullptr; }
// The three standard stream getters return null rather than an object, and WriteLine accepts such
// a null stream.
RuntimeObject* RuntimeGetStdIn() noexcept { return nullptr; }
RuntimeObject* RuntimeGetStdOut() noexcept { return nullptr; }
RuntimeObject* RuntimeGetStdErr() noexcept { return nullptr; }
}

ObjectDefinition* GetStandardInputStreamDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  static ParameterRecord readParameters[] = {
      {"Count", BuiltinType(kTypeInteger), 0, 0, 0, 0},
      {"encoding", nullptr, 0, 0, 0, 0},
  };
  // Set after the table is made, and before the table is converted, as the class type comes from a
  // call by name.
  readParameters[1].parameterType = ClassTypeNamed("TextEncoding");
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  static MethodDescriptor methods[] = {
      {"ReadLine", text, nullptr, 0, VQ_FUNCTION_REF(RuntimeStdInputReadLine), {}, kExtendsNone, kConsoleOnly, 0},
      {"Read", text, readParameters, CountOf(readParameters), VQ_FUNCTION_REF(RuntimeStdInputRead), {}, kExtendsNone,
       kConsoleOnly, 0},
      {"EOF", boolean, nullptr, 0, VQ_FUNCTION_REF(RuntimeStdInputEof), {}, kExtendsNone, kDescriptorConsole, 0},
      {"ReadError", boolean, nullptr, 0, VQ_FUNCTION_REF(RuntimeStdInputError), {}, kExtendsNone, kDescriptorConsole,
       0},
      {"Operator_Convert", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeStdInputAsSocket), {},
       kExtendsNone, kDescriptorConsole, 0},
  };
  // Operator_Convert has to stay the last row: the index is the row count less one, here 5 - 1 =
  // 4. A row added after it would get the socket type in its place.
  methods[CountOf(methods) - 1].returnType = StreamSocketType();
  FillStreamDefinition(d, "StandardInputStream", methods, CountOf(methods), GetReadableDefinition);
  return &d;
}

ObjectDefinition* GetStandardOutputStreamDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  // One parameter row serves both WriteLine and Write.
  static ParameterRecord textParameters[] = {{"text", BuiltinType(kTypeString), 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"WriteLine", nullptr, textParameters, CountOf(textParameters), VQ_FUNCTION_REF(RuntimeStdOutputStreamWriteLine),
       {}, kExtendsNone, kConsoleOnly, 0},
      {"Write", nullptr, textParameters, CountOf(textParameters), VQ_FUNCTION_REF(RuntimeStdOutputStreamWrite), {},
       kExtendsNone, kConsoleOnly, 0},
      {"Flush", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeStdOutFlush), {}, kExtendsNone, kDescriptorConsole, 0},
      {"WriteError", BuiltinType(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(RuntimeStdOutputError), {}, kExtendsNone,
       kDescriptorConsole, 0},
      {"Operator_Convert", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeStdOutputAsSocket), {},
       kExtendsNone, kDescriptorConsole, 0},
  };
  // The same rule as for the input stream: the last row is the conversion, and its type must be
  // set before FillStreamDefinition converts the table.
  methods[CountOf(methods) - 1].returnType = StreamSocketType();
  FillStreamDefinition(d, "StandardOutputStream", methods, CountOf(methods), GetWriteableDefinition);
  return &d;
}
