// Type codes, signatures and declaration texts of members as plug-ins see them.
#include "plugins/declarations/PluginMemberTypes.h"

#include <cstring>

#include "runtime/objects/GenericAccessors.h"
#include "runtime/strings/UStr.h"

namespace {

// The accessor fields take plain void pointers, so the const of the tables is dropped here.
void* Code(const void* function) { return const_cast<void*>(function); }

struct OneLetterType {
  char code;
  const char* name;
  const void* getter;
  const void* setter;
};

// A nil pair means the type has no generic accessors. Color shares those of integers.
const OneLetterType kOneLetterTypes[] = {
    {'b', "Boolean", reinterpret_cast<const void*>(boolGetter), reinterpret_cast<const void*>(boolSetter)},
    {'c', "Color", reinterpret_cast<const void*>(intGetter), reinterpret_cast<const void*>(intSetter)},
    {'e', "Currency", nullptr, nullptr},
    {'p', "Ptr", nullptr, nullptr},
    {'s', "String", reinterpret_cast<const void*>(stringGetter), reinterpret_cast<const void*>(stringSetter)},
    {'v', "Variant", nullptr, nullptr},
};

// Nil for a pair that is not listed, such as 'i' with '3'.
const char* WidthName(char letter, char width) {
  static const struct {
    char letter, width;
    const char* name;
  } kNames[] = {
      {'f', '4', "Single"}, {'f', '8', "Double"}, {'i', '1', "Int8"},  {'i', '2', "Int16"},  {'i', '4', "Int32"},
      {'i', '8', "Int64"},  {'u', '1', "UInt8"},  {'u', '2', "UInt16"}, {'u', '4', "UInt32"}, {'u', '8', "UInt64"},
  };
  for (const auto& n : kNames)
    if (n.letter == letter && n.width == width) return n.name;
  return nullptr;
}

// Names a declaration may give a built-in type, with the code of that type.
const struct {
  // Several names may share a code, so synonyms compare as equal: Short and Int16 both give "i2",
  // Integer and Int32 both "i4".
  const char* name;
  const char* code;
} kNamedTypes[] = {
    {"Boolean", "b"}, {"Color", "c"},  {"Currency", "e"}, {"Single", "f4"}, {"Double", "f8"}, {"Int8", "i1"},
    {"Int16", "i2"},  {"Short", "i2"}, {"Int32", "i4"},   {"Integer", "i4"}, {"Int64", "i8"},  {"UInt8", "u1"},
    {"Byte", "u1"},   {"UInt16", "u2"}, {"UInt32", "u4"}, {"UInt64", "u8"}, {"Ptr", "p"},     {"String", "s"},
    {"Variant", "v"},
};

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// Reads one type code from the start of the text and returns how many characters it took. Only an
// empty text gives 0; an unknown letter takes one character and leaves the name empty, so a caller
// stepping through a list of codes moves on each time.
size_t ReadPluginTypeCode(const char* text, size_t length, PluginTypeCode& out) {
  out = PluginTypeCode();
  if (length == 0) return 0;
  char c = text[0];
  for (const OneLetterType& t : kOneLetterTypes) {
    if (t.code != c) continue;
    out.name = t.name;
    out.genericGetter = Code(t.getter);
    out.genericSetter = Code(t.setter);
    return 1;
  }
  if (c == 'f' || c == 'i' || c == 'u') {
    if (length < 2) return 1;
    // An unknown width leaves the name empty, yet both characters count as read.
    if (const char* name = WidthName(c, text[1])) out.name = name;
    if (c == 'f' && text[1] == '4') {
      out.genericGetter = Code(reinterpret_cast<const void*>(singleGetter));
      out.genericSetter = Code(reinterpret_cast<const void*>(singleSetter));
    } else if (c == 'f' && text[1] == '8') {
      out.genericGetter = Code(reinterpret_cast<const void*>(doubleGetter));
      out.genericSetter = Code(reinterpret_cast<const void*>(doubleSetter));
    } else if (c == 'i') {
      out.genericGetter = Code(reinterpret_cast<const void*>(intGetter));
      out.genericSetter = Code(reinterpret_cast<const void*>(intSetter));
    }
    return 2;
  }
  if (c == 'o' || c == 't') {
    // In "o<Picture>" the ">" is at index 9, so the name is the 7 characters from index 2 and 10
    // characters are used. Without a ">" the rest of the text is taken.
    const void* close = memchr(text, '>', length);
    size_t end = close ? size_t(static_cast<const char*>(close) - text) : length;
    if (close && end >= 2 && text[1] == '<') out.name.assign(text + 2, end - 2);  // unclosed: no name
    // A "t" code gets a name in the same way but no generic accessors.
    if (c == 'o') {
      out.genericGetter = Code(reinterpret_cast<const void*>(objGetter));
      out.genericSetter = Code(reinterpret_cast<const void*>(objSetter));
    }
    return close ? end + 1 : length;
  }
  if (c == 'A' || c == 'a') {
    // "a1s" is a one-dimensional String array and takes 3 characters. A missing or zero count is
    // read as one dimension, and the limit in the loop keeps the count from growing past 9999.
    size_t i = 1;
    int32_t dimensions = 0;
    while (i < length && text[i] >= '0' && text[i] <= '9' && dimensions < 1000) dimensions = dimensions * 10 + (text[i++] - '0');
    PluginTypeCode element;
    // Only the element's name is used: the accessors are those of arrays, and in a nested code the
    // inner dimensions are dropped.
    i += ReadPluginTypeCode(text + i, length - i, element);
    out.name = element.name;
    out.dimensions = dimensions > 0 ? dimensions : 1;
    out.genericGetter = Code(reinterpret_cast<const void*>(arrayGetter));
    out.genericSetter = Code(reinterpret_cast<const void*>(arraySetter));
    return i;
  }
  return 1;
}

// Commas separate dimensions, one fewer than their count: one dimension gives "String()", three
// give "String(,,)".
std::string PluginTypeCodeName(const PluginTypeCode& code) {
  if (code.dimensions == 0) return code.name;
  return code.name + "(" + std::string(size_t(code.dimensions - 1), ',') + ")";
}

// Splits a signature of the form name%return%parameters. For "Foo.=Bar%%i4&s" the name is Bar,
// assigns is set, the return code is empty, and the parameters are "i4" and a by-reference "s".
// False when either "%" is missing.
bool ReadPluginSignature(const char* text, size_t length, PluginSignature& out) {
  out = PluginSignature();
  if (!text) return false;
  const char* end = text + length;
  const char* firstMark = static_cast<const char*>(memchr(text, '%', length));
  if (!firstMark) return false;
  const char* secondMark = static_cast<const char*>(memchr(firstMark + 1, '%', size_t(end - firstMark - 1)));
  if (!secondMark) return false;
  const char* start = text;
  // Runs on to the first "%", so the name starts after the last dot and all qualifiers before it
  // are dropped.
  for (const char* p = text; p < firstMark; ++p)
    if (*p == '.') start = p + 1;
  if (start < firstMark && *start == '=') {
    out.assigns = true;
    ++start;
  }
  // Tested after "=", so a name may carry both marks in that order.
  if (start < firstMark && *start == '*') {
    out.paramArray = true;
    ++start;
  }
  out.name.assign(start, size_t(firstMark - start));
  out.returnCode.assign(firstMark + 1, size_t(secondMark - firstMark - 1));
  const char* p = secondMark + 1;
  while (p < end) {
    // The "&" is kept as a flag and is not part of the stored code.
    PluginSignature::Parameter parameter{std::string(), *p == '&'};
    if (parameter.byReference) ++p;
    PluginTypeCode ignored;
    size_t used = ReadPluginTypeCode(p, size_t(end - p), ignored);
    // Happens only when nothing follows a final "&"; that parameter is left out.
    if (used == 0) break;
    parameter.code.assign(p, used);
    out.parameters.push_back(parameter);
    p += used;
  }
  return true;
}

// Writes the signature as a declaration with made-up parameter names. With hideObject, a method
// Bar returning "s" and taking "o<Foo>" and "i4" becomes "Function Bar(param1 As Int32) As
// String": the first parameter is left out, but the numbering still counts it.
bool PluginMethodDeclarationText(const PluginSignature& signature, bool hideObject, std::string& out) {
  out = signature.returnCode.empty() ? "Sub " : "Function ";
  out += signature.name;
  out += "(";
  size_t first = hideObject ? 1 : 0;
  bool marked = signature.assigns || signature.paramArray;
  // Assigns and ParamArray are written before the last parameter, so a marked signature with no
  // visible parameter cannot be expressed.
  if (marked && signature.parameters.size() <= first) {
    out.clear();
    return false;
  }
  for (size_t n = first; n < signature.parameters.size(); ++n) {
    const PluginSignature::Parameter& parameter = signature.parameters[n];
    if (n > first) out += ", ";
    // When both marks are set, Assigns is the one written.
    if (marked && n + 1 == signature.parameters.size()) out += signature.assigns ? "Assigns " : "ParamArray ";
    if (parameter.byReference) out += "ByRef ";
    PluginTypeCode type;
    ReadPluginTypeCode(parameter.code.data(), parameter.code.size(), type);
    out += "param" + std::to_string(n);
    if (type.dimensions > 0)
      out += "(" + std::string(size_t(type.dimensions - 1), ',') + ") As " + type.name;
    else
      out += " As " + type.name;
  }
  out += ")";
  // For an array the parentheses follow the return type, whereas a parameter has them after its
  // name.
  if (!signature.returnCode.empty()) {
    PluginTypeCode type;
    ReadPluginTypeCode(signature.returnCode.data(), signature.returnCode.size(), type);
    out += " As " + PluginTypeCodeName(type);
  }
  return true;
}

// An array's parentheses go after the property name: Items with code "a2s" gives "Items(,) As
// String".
std::string PluginPropertyDeclarationText(const std::string& name, const PluginTypeCode& code) {
  if (code.dimensions > 0) return name + "(" + std::string(size_t(code.dimensions - 1), ',') + ") As " + code.name;
  return name + " As " + code.name;
}

// Brings a type name to one code form so that types written differently can be compared: Short as
// an array gives "a1i2". A name not in the table is taken as a class and keeps its spelling. An
// empty result means there is no comparable form.
std::string ComparableTypeOfName(const std::string& name, bool array) {
  if (name.empty()) return std::string();
  std::string code;
  for (const auto& named : kNamedTypes)
    if (ustrcasecmpASCII(named.name, name.c_str()) == 0) code = named.code;
  if (code.empty()) {
    // Checked for class names only; one odd character, such as a dot, makes the type not
    // comparable.
    for (char c : name)
      if (!IsNameCharacter(c)) return std::string();
    code = "o<" + name + ">";
  }
  return array ? "a1" + code : code;
}

// Goes from the code to its name and back, so it ends in the same form as a declared name:
// "t<Foo>" and "o<Foo>" both give "o<Foo>". A code without a known name gives an empty string.
std::string ComparableTypeOfCode(const std::string& code) {
  PluginTypeCode type;
  ReadPluginTypeCode(code.data(), code.size(), type);
  if (type.dimensions > 1) return std::string();  // a declaration names one dimension only
  return ComparableTypeOfName(type.name, type.dimensions == 1);
}
