// Signature codes of types, signature keys of methods and the declaration
// texts of parameter lists and return types.

#include <functional>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/strings/UStr.h"

namespace {

// Turns type references and method records into two sorts of string: compact signature keys and
// readable declaration text. TypeSignatureCode and TypeName both switch on a reference's kind and
// recurse through array element types; SignatureText builds on the first, ParameterListText and
// ReturnTypeText on the second. Codes of built-in table entries are cached in gTableCodes as they
// are first asked for, with no lock around the filling. A built-in name without a code, or a
// parameter without a type, is reported and adds nothing to the key, and building goes on.
constexpr const char* kSource = "objects";

// Several names may share one code: Integer and Int32 both give "i4", so signatures that differ
// only in such names produce equal keys.
struct BuiltinCode {
  const char* name;
  const char* code;
};

// Searched in order, ignoring case; the first match gives the code.
constexpr BuiltinCode kBuiltinCodes[] = {
    {"String", "s"},  {"Integer", "i4"}, {"Boolean", "b"}, {"Single", "f4"},   {"Double", "f8"}, {"Color", "c"},
    {"Ptr", "p"},     {"CString", "z"},  {"PString", "l"}, {"WindowPtr", "w"}, {"Class", "x"},   {"Int32", "i4"},
    {"UInt32", "u4"}, {"Int64", "i8"},   {"UInt64", "u8"}, {"Int16", "i2"},    {"UInt16", "u2"}, {"Int8", "i1"},
    {"UInt8", "u1"},  {"Byte", "u1"},    {"Short", "i2"},  {"Currency", "e"},
};

// The code of a built-in type's name from the table above; nil when it has none.
const char* BuiltinCodeOf(const char* name) {
  for (const BuiltinCode& entry : kBuiltinCodes)
    if (ustrcmpi(entry.name, name) == 0) return entry.code;
  return nullptr;
}

// The codes of the entries of the built-in type table, made on first use and
// kept: the signatures of members ask for them by the hundred as classes are made.
stringStorage* gTableCodes[kBuiltinTypeCount];

// The kept code of a descriptor of the built-in type table; nil for any other
// descriptor, or one whose name has no code.
stringStorage* TableCodeOf(const BuiltinTypeDescriptor* builtin) {
  // The descriptor may lie outside the table, and std::less orders unrelated pointers where a
  // plain < is unspecified. The subtraction below is valid only once this range check has passed.
  std::less<const BuiltinTypeDescriptor*> before;
  if (before(builtin, gBuiltinTypes) || !before(builtin, gBuiltinTypes + kBuiltinTypeCount)) return nullptr;
  stringStorage*& code = gTableCodes[builtin - gBuiltinTypes];
  // A name without a code leaves its slot nil, so it is searched for again on each call.
  if (!code)
    if (const char* text = BuiltinCodeOf(builtin->name)) code = string(text).ExtractStringStorage();
  return code;
}

const BuiltinTypeDescriptor* AsBuiltin(const TypeReference* type) {
  // The kind is what makes the downcast valid; a null type gives nil, so callers need not test
  // first.
  return type && type->kind == kBuiltinTypeKind ? static_cast<const BuiltinTypeDescriptor*>(type) : nullptr;
}

bool IsBuiltinNamed(const TypeReference* type, const char* name) {
  const BuiltinTypeDescriptor* builtin = AsBuiltin(type);
  return builtin && ustrcmpi(builtin->name, name) == 0;
}

// The same stored value is read according to the parameter's type: as a string record, a truth
// value, a color or a number. Only a class type with value 0 prints as Nil; what no test claims
// prints as a signed 32-bit decimal, so 5 gives "=5".
string DefaultValueText(const ParameterRecord& p) {
  if (IsBuiltinNamed(p.parameterType, "String"))
    return string("=\"") + string(reinterpret_cast<stringStorage*>(p.defaultValue)) + string("\"");
  if (IsBuiltinNamed(p.parameterType, "Boolean")) return string(p.defaultValue ? "=True" : "=False");
  if (IsBuiltinNamed(p.parameterType, "Color")) return string("=&h") + ultohexa(uint32_t(p.defaultValue));
  if (p.parameterType && p.parameterType->kind == kClassTypeKind && p.defaultValue == 0) return string("=Nil");
  return string("=") + ultoa(int32_t(p.defaultValue));
}

}  // namespace

string TypeName(const TypeReference* type) {
  if (!type) return string();
  switch (type->kind) {
    case kBuiltinTypeKind:
      return string(static_cast<const BuiltinTypeDescriptor*>(type)->name);
    case kClassTypeKind:
      return static_cast<const ObjectDefinition*>(type)->className;
    case kArrayTypeKind:
      // The number of dimensions is not shown, and nesting repeats the suffix: an array of Integer
      // arrays gives "Integer()()".
      return TypeName(static_cast<const ArrayTypeReference*>(type)->elementType) + string("()");
    default:
      return string();
  }
}

string TypeSignatureCode(const TypeReference* type) {
  if (!type) return string();
  switch (type->kind) {
    case kBuiltinTypeKind: {
      auto* builtin = static_cast<const BuiltinTypeDescriptor*>(type);
      if (stringStorage* code = TableCodeOf(builtin)) return string(code);
      const char* name = builtin->name;
      // Reached by descriptors outside the built-in table, which have no cache slot, and by table
      // entries whose name has no code.
      if (const char* code = BuiltinCodeOf(name)) return string(code);
      string message = string("Unknown type name: ") + string(name);
      ReportFailedAssertion(kSource, __LINE__, "0", message.CString());
      return string();
    }
    case kArrayTypeKind: {
      auto* array = static_cast<const ArrayTypeReference*>(type);
      // A two-dimensional Integer array gives "a2i4".
      return string("a") + ultoa(array->dimensions) + TypeSignatureCode(array->elementType);
    }
    // TypeName is empty for the object code kind, so that kind gives "o<>".
    case kObjectCodeKind:
    case kClassTypeKind: {
      // Made once: the signatures of members ask for them by the hundred.
      static const string open("o<"), close(">");
      return open + TypeName(type) + close;
    }
    default:
      return string();
  }
}

// The key is name, "%", return code, "%", owner code, then the parameter codes. With no
// definition, Foo(ByRef a As Integer, b As String) As Boolean gives "Foo%b%&i4s". The setter form
// starts with "=" and leaves the return place empty.
string ObjectMethod::SignatureText(const ObjectMethod* method, const ObjectDefinition* definition, bool setterForm) {
  const FunctionRecord& r = method->record;
  string key(setterForm ? "=" : "");
  key += method->alias.IsEmpty() ? method->name : method->alias;
  key += "%";
  if (!setterForm && r.returnType) key += TypeSignatureCode(r.returnType);
  key += "%";
  if (definition) key += TypeSignatureCode(definition);
  for (int32_t i = 0; i < r.parameterCount; ++i) {
    const ParameterRecord& p = r.parameters[i];
    if (!p.parameterType) {
      string message = method->name + string(" has a null parameter type ptr");
      ReportFailedAssertion(kSource, __LINE__, "param->parameterType", message.CString());
      continue;
    }
    if (p.byReference) key += "&";
    key += TypeSignatureCode(p.parameterType);
  }
  // The setter takes the property's value as its last argument, so the return type's code closes
  // the key: a String parameter and an Integer type end it in "si4".
  if (setterForm) key += TypeSignatureCode(r.returnType);
  return key;
}

string ObjectMethod::ParameterListText(const ObjectMethod* method) {
  const FunctionRecord& r = method->record;
  // Stored text is used only when there are no parameter records; otherwise the records decide.
  if (r.parameterCount <= 0 && !method->parameterListText.IsEmpty()) return method->parameterListText;
  bool extends = r.extendsMode == kExtendsFirst || r.extendsMode == kExtendsAndAssigns;
  bool assigns = r.extendsMode == kAssignsLast || r.extendsMode == kExtendsAndAssigns;
  string text;
  for (int32_t i = 0; i < r.parameterCount; ++i) {
    const ParameterRecord& p = r.parameters[i];
    if (i > 0) text += ", ";
    if (i == 0 && extends) text += "Extends ";
    // A lone parameter is both first and last, so with both modes it reads "Extends Assigns ".
    if (i == r.parameterCount - 1 && assigns) text += "Assigns ";
    if (p.isParamArray) text += "ParamArray ";
    if (p.byReference) text += "ByRef ";
    text += p.name ? p.name : "";
    // For an array the parentheses follow the parameter's name, not its type: "values() As
    // Integer".
    if (p.parameterType && p.parameterType->kind == kArrayTypeKind)
      text += string("() As ") + TypeName(static_cast<const ArrayTypeReference*>(p.parameterType)->elementType);
    else
      text += string(" As ") + TypeName(p.parameterType);
    if (p.hasDefault) text += DefaultValueText(p);
  }
  return text;
}

string ObjectMethod::ReturnTypeText(const ObjectMethod* method) {
  return method->record.returnType ? TypeName(method->record.returnType) : method->returnTypeText;
}
