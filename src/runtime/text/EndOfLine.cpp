// End of line: the EndOfLine class and ReplaceLineEndings. On this platform the
// end of line is a single line feed.
#include "runtime/text/EndOfLine.h"

#include <string>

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

// The code units of UTF-16 and UTF-32 text: their size, and their order as the
// converter reads them, from the byte-order mark that starts the text or, without
// one, little-endian UTF-16 and big-endian UTF-32.
struct UnitForm {
  size_t size;
  bool bigEndian;
  size_t mark;  // bytes of the byte-order mark
};

UnitForm UnitFormOf(const string& text) {
  const auto* b = reinterpret_cast<const unsigned char*>(text.CString());
  const size_t n = size_t(text.Length());
  if (text.Encoding() == kEncodingUTF32) {
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return {4, false, 4};
    if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return {4, true, 4};
    return {4, true, 0};
  }
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return {2, false, 2};
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return {2, true, 2};
  return {2, false, 0};
}

uint32_t WideUnitAt(const char* p, const UnitForm& form) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  uint32_t value = 0;
  for (size_t i = 0; i < form.size; ++i) value |= uint32_t(b[form.bigEndian ? form.size - 1 - i : i]) << (8 * i);
  return value;
}

void AppendUnit(std::string* out, uint32_t value, const UnitForm& form) {
  for (size_t i = 0; i < form.size; ++i)
    out->push_back(char(value >> (8 * (form.bigEndian ? form.size - 1 - i : i))));
}

// The line endings of UTF-16 or UTF-32 text replaced a code unit at a time, so
// that the bytes 0D and 0A inside other characters stay as they are; the end of
// line, of the same encoding, is written in the text's order.
string ReplaceWideLineEndings(const string& source, const string& eol) {
  const UnitForm form = UnitFormOf(source), eolForm = UnitFormOf(eol);
  std::string eolUnits;
  for (size_t i = eolForm.mark; i + eolForm.size <= size_t(eol.Length()); i += eolForm.size)
    AppendUnit(&eolUnits, WideUnitAt(eol.CString() + i, eolForm), form);
  const char* text = source.CString();
  const size_t length = size_t(source.Length());
  std::string out(text, form.mark);
  bool replaced = false;
  size_t i = form.mark;
  for (; i + form.size <= length; i += form.size) {
    const uint32_t unit = WideUnitAt(text + i, form);
    if (unit != '\r' && unit != '\n') {
      out.append(text + i, form.size);
      continue;
    }
    if (unit == '\r' && i + 2 * form.size <= length && WideUnitAt(text + i + form.size, form) == '\n') i += form.size;
    out += eolUnits;
    replaced = true;
  }
  if (!replaced) return source;
  out.append(text + i, length - i);  // an odd byte after the last unit
  return string(out.data(), uint32_t(out.size()), source.Encoding());
}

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
  if (IsUTF16Family(source.Encoding()) || source.Encoding() == kEncodingUTF32)
    return ReplaceWideLineEndings(source, eol).ExtractStringStorage();
  const string lineFeed("\n", 1, source.Encoding());
  string text = ReplaceAllBCore(source, string("\r\n"), lineFeed);
  text = ReplaceAllBCore(text, string("\r"), lineFeed);
  text = ReplaceAllBCore(text, lineFeed, eol);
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
