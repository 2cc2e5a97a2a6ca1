// How plug-ins see the members of a run-time class: the type codes of method
// signatures and property declarations read as type names and generic
// accessors, signatures read into their parts, and the declaration texts
// ("Function Count(param1 As Int32) As Int32") in which members are handed out
// and compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One type code read: the type name plug-ins see, and the generic accessors a
// marker value 1 stands for (nil where the code has none).
struct PluginTypeCode {
  std::string name;          // for an array the element's name; empty for an unknown code
  int32_t dimensions = 0;    // 0 unless an array
  void* genericGetter = nullptr;
  void* genericSetter = nullptr;
};

// Reads the code at text[0, length): one character for the one-letter codes,
// two for f, i and u, through ">" for o and t, the whole code of an array.
// Answers how many characters it consumed (at least one while text is not empty).
size_t ReadPluginTypeCode(const char* text, size_t length, PluginTypeCode& out);

// The type name as declarations write it: for an array the element's name
// followed by "(", a comma per dimension past the first, and ")".
std::string PluginTypeCodeName(const PluginTypeCode& code);

// A method signature: optional class prefix (up to the last "." before the first
// "%"), "=" for the assignment form, "*" for a parameter array, then
// name "%" return code "%" parameter codes; parameter 0 is the object.
struct PluginSignature {
  std::string name;
  std::string returnCode;  // empty for a Sub
  struct Parameter {
    std::string code;
    bool byReference;  // written with a leading "&", dropped here
  };
  std::vector<Parameter> parameters;
  bool assigns = false;
  bool paramArray = false;
};

// False when the text is no signature (no two "%").
bool ReadPluginSignature(const char* text, size_t length, PluginSignature& out);

// The declaration text of a method; with hideObject, parameter 0 is left out
// and the visible ones are numbered from 1. False (the assignment or parameter
// array mark without a parameter to mark) is reported by the caller.
bool PluginMethodDeclarationText(const PluginSignature& signature, bool hideObject, std::string& out);

// The declaration text of a property whose declaration is name "%" code.
std::string PluginPropertyDeclarationText(const std::string& name, const PluginTypeCode& code);

// The comparable form of a type: what a declaration names, brought to one
// spelling per type ("Integer" and "Int32" are both "i4", a class is "o<" name
// ">", a one-dimensional array "a1" and its element). Empty when the name is
// no type a declaration can name.
std::string ComparableTypeOfName(const std::string& name, bool array);
std::string ComparableTypeOfCode(const std::string& code);
