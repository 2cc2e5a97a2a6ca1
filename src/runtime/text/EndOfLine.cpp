// End of line: the EndOfLine class and ReplaceLineEndings. On this platform the
// end of line is a single line feed.
#include "runtime/text/EndOfLine.h"

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/text/SearchReplace.h"

namespace {

// The three conventions, made on first use and kept to the end of the process.
// Compiled code may relabel what it is handed, so each hand-out marks it again.
stringStorage* Convention(string& held, const char* bytes) {
  if (held.IsEmpty()) held = string(bytes);
  held.SetEncoding(kEncodingASCII);
  return held.ExtractStringStorage();
}

string LineFeed() { return string("\n", 1, kEncodingASCII); }

}  // namespace

extern "C" stringStorage* RuntimeEndOfLine(RuntimeObject*) { return LineFeed().ExtractStringStorage(); }

extern "C" RuntimeObject* RuntimeGetEndOfLineObject() {
  return ObjectDefinition::NewInstance(GetEndOfLineDefinition());
}

extern "C" stringStorage* getMacEndOfLine(RuntimeObject*, int32_t) {
  static string held;
  return Convention(held, "\r");
}

extern "C" stringStorage* getWin32EndOfLine(RuntimeObject*, int32_t) {
  static string held;
  return Convention(held, "\r\n");
}

extern "C" stringStorage* getUNIXEndOfLine(RuntimeObject*, int32_t) {
  static string held;
  return Convention(held, "\n");
}

extern "C" stringStorage* RuntimeEndOfLineAdd(RuntimeObject*, stringStorage* value) {
  return (LineFeed() + string(value)).ExtractStringStorage();
}

extern "C" stringStorage* RuntimeEndOfLineAddRight(RuntimeObject*, stringStorage* value) {
  return (string(value) + LineFeed()).ExtractStringStorage();
}

extern "C" int32_t RuntimeEndOfLineCompare(RuntimeObject*, stringStorage* value) {
  return LineFeed().CompareWithCase(string(value));
}

extern "C" stringStorage* RuntimeReplaceLineEndings(stringStorage* sourceRecord, stringStorage* eolRecord) {
  if (!sourceRecord) return nullptr;
  string source(sourceRecord), eol(eolRecord);
  ConvertToSameEncoding(&source, &eol);
  // In UTF-16 text the bytes 0x0A and 0x0D are also halves of other characters
  // (U+010A is 0A 01): such text has its line endings replaced as UTF-8.
  bool wide = source.Encoding() == kEncodingUTF16;
  if (wide) {
    source = ConvertEncoding(source, kEncodingUTF8);
    eol = ConvertEncoding(eol, kEncodingUTF8);
  }
  const string lineFeed("\n", 1, source.Encoding());
  string text = ReplaceAllBCore(source, string("\r\n"), lineFeed);
  text = ReplaceAllBCore(text, string("\r"), lineFeed);
  text = ReplaceAllBCore(text, lineFeed, eol);
  if (wide) text = ConvertEncoding(text, kEncodingUTF16);
  return text.ExtractStringStorage();
}

ObjectDefinition* GetEndOfLineDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  definition.className = string("EndOfLine");
  definition.objectSize = int32_t(sizeof(RuntimeObject));
  definition.targetFlags = TargetFlagsFromDescriptor(kDescriptorConsole);

  constexpr const TypeReference* text = BuiltinType(kTypeString);
  static ParameterRecord valueParameter[] = {{"value", text, 0, 0, 0, 0}};
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Macintosh", text, reinterpret_cast<void*>(&getMacEndOfLine), "getMacEndOfLine", nullptr,
       nullptr, 0, 0},
      {kDescriptorConsole, "Windows", text, reinterpret_cast<void*>(&getWin32EndOfLine), "getWin32EndOfLine",
       nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "UNIX", text, reinterpret_cast<void*>(&getUNIXEndOfLine), "getUNIXEndOfLine", nullptr,
       nullptr, 0, 0},
  };
  static MethodDescriptor methods[] = {
      {"Operator_Convert", text, nullptr, 0, VQ_FUNCTION_REF(RuntimeEndOfLine), {}, kExtendsNone,
       kDescriptorConsole, 0},
      {"Operator_Add", text, valueParameter, 1, VQ_FUNCTION_REF(RuntimeEndOfLineAdd), {}, kExtendsNone,
       kDescriptorConsole, 0},
      {"Operator_AddRight", text, valueParameter, 1, VQ_FUNCTION_REF(RuntimeEndOfLineAddRight), {}, kExtendsNone,
       kDescriptorConsole, 0},
      {"Operator_Compare", BuiltinType(kTypeInteger), valueParameter, 1, VQ_FUNCTION_REF(RuntimeEndOfLineCompare),
       {}, kExtendsNone, kDescriptorConsole, 0},
  };
  ObjectDefinition::SetInstanceVariables(&definition, ConvertPropertyDescriptors(properties, CountOf(properties)));
  ConvertMethodDescriptors(&definition, methods, CountOf(methods));
  definition.intrinsic = true;
  return &definition;
}
