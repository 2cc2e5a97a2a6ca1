// Class reflection and method look-up by prototype for plug-ins.
#include "plugins/callbacks/PluginReflection.h"

#include <cstring>
#include <string>
#include <vector>

#include "plugins/callbacks/CaseBlindTable.h"
#include "plugins/declarations/DeclarationTokenizer.h"
#include "plugins/declarations/PluginDeclaration.h"
#include "plugins/declarations/PluginMemberTypes.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/globals/IntrinsicFunctions.h"
#include "runtime/objects/DefinitionConverter.h"
#include "runtime/objects/TypeReference.h"
#include "runtime/strings/UStr.h"
#include "runtime/support/IntMap.h"

namespace {

// Lets plug-ins list the methods and properties of a class and turn a declaration written as text
// into a code pointer. A look-up parses the text into a Prototype through one shared tokenizer,
// then compares it with each candidate's name, return type and parameters, all reduced to the same
// comparable type strings. Object methods come from a class's two method tables and their answers
// are cached per class. Built-in global functions are scanned anew on each call. Enumeration skips
// the parser and reads the tables by index.
const char kSource[] = "plugin";

int32_t gMemberSearches = 0;

// A prototype as a plug-in writes it, with its types in comparable form.
struct Prototype {
  std::string name;
  std::string returnType;  // empty for a Sub
  struct Parameter {
    std::string type;
    bool byReference;
  };
  std::vector<Parameter> parameters;
  bool super = false;
};

// Shared state of the parsing helpers: ReadDeclarationHead starts it on a text, and ReadParameters
// and ReadType go on from wherever the last one stopped. One prototype must therefore be read to
// its end before another is begun.
DeclarationTokenizer gTokenizer;

std::string TokenText() { return std::string(gTokenizer.Text(), gTokenizer.TextLength()); }

// The comparable type after "As"; empty when the token names no type.
std::string ReadType(bool& array) {
  int32_t token = gTokenizer.Next();
  std::string name;
  switch (token) {
    case kTokenInteger: name = "Integer"; break;
    case kTokenString: name = "String"; break;
    case kTokenSingle: name = "Single"; break;
    case kTokenDouble: name = "Double"; break;
    case kTokenBoolean: name = "Boolean"; break;
    case kTokenColor: name = "Color"; break;
    case kTokenObject: name = "Object"; break;
    case kTokenIdentifier: name = TokenText(); break;
    default: return std::string();
  }
  int32_t next = gTokenizer.Next();
  if (next == '(') {
    if (gTokenizer.Next() != ')') return std::string();
    array = true;
  } else {
    gTokenizer.GiveBackToken(next);
  }
  return ComparableTypeOfName(name, array);
}

// Expects the opening parenthesis to be consumed already and consumes the closing one. A trailing
// comma fails, because the next turn then finds ")" where a name must stand.
bool ReadParameters(Prototype& out) {
  int32_t token = gTokenizer.Next();
  if (token == ')') return true;
  for (;;) {
    bool byReference = false;
    if (token == kTokenByRef) {
      // Only ByRef is kept for the comparison; ByVal, Extends and Assigns are read past and leave
      // no trace in the Prototype.
      byReference = true;
    } else if (token != kTokenByVal && token != kTokenExtends && token != kTokenAssigns) {
      gTokenizer.GiveBackToken(token);
    }
    if (gTokenizer.Next() != kTokenIdentifier) return false;
    // ParamArray arrives as a plain identifier. In "ParamArray values As Integer" the next
    // identifier is the real name; in "ParamArray As Integer" the word itself is the name, so As
    // is given back.
    if (ustrcasecmpASCII(gTokenizer.Text(), "ParamArray") == 0) {
      token = gTokenizer.Next();
      if (token != kTokenIdentifier) gTokenizer.GiveBackToken(token);
    }
    token = gTokenizer.Next();
    bool array = false;
    if (token == '(') {
      if (gTokenizer.Next() != ')') return false;
      array = true;
      token = gTokenizer.Next();
    }
    if (token != kTokenAs) return false;
    bool typeArray = false;
    std::string type = ReadType(typeArray);
    // The parentheses may follow the name or the type, but not both: "x() As Integer" gets its
    // array prefix below, "x As Integer()" got its array form in ReadType.
    if (type.empty() || (array && typeArray)) return false;
    if (array) type = "a1" + type;
    out.parameters.push_back({type, byReference});
    token = gTokenizer.Next();
    // A default value is skipped, not compared. For "n As Integer = -1" this steps over the minus
    // and the 1, leaving ")" or "," as the current token.
    if (token == '=') {
      token = gTokenizer.Next();
      if (token == '-') token = gTokenizer.Next();
      if (token == kTokenEnd) return false;
      token = gTokenizer.Next();
    }
    if (token == ')') return true;
    if (token != ',') return false;
    token = gTokenizer.Next();
  }
}

// Reads a prototype with the declaration tokenizer; false when it does not parse.
bool ReadPrototype(const char* text, Prototype& out) {
  out = Prototype();
  if (!text) return false;
  if (!ReadDeclarationHead(gTokenizer, text, out.super)) return false;
  out.name = TokenText();
  int32_t token = gTokenizer.Next();
  if (token == '(') {
    if (!ReadParameters(out)) return false;
    token = gTokenizer.Next();
  }
  if (token == kTokenAs) {
    bool array = false;
    out.returnType = ReadType(array);
    if (out.returnType.empty()) return false;
    token = gTokenizer.Next();
  }
  return token == kTokenEnd && !gTokenizer.Overflowed();
}

bool IsClassType(const std::string& type) { return type.compare(0, 2, "o<") == 0; }

// Valid only after IsClassType: drops the leading "o<" and the final character, so "o<Window>" (9
// characters) yields the 6 from offset 2, "Window".
std::string ClassNameOf(const std::string& type) { return type.substr(2, type.size() - 3); }

// A class of that name: a built-in or plug-in class, else one the image made
// (those are only in the class list).
const RuntimeClass* ClassNamed(const std::string& name) {
  string key(name.data(), uint32_t(name.size()), kEncodingASCII);
  if (RuntimeClass* cls = RuntimeLookupClass(key.Storage())) return cls;
  for (RuntimeClass* cls = GetClassListHead(); cls; cls = cls->next)
    if (cls->name && ustrcasecmpASCII(stringStorage::CString(cls->name), name.c_str()) == 0) return cls;
  return nullptr;
}

// The candidate's result class is the looked-for class or one of its subclasses.
bool ReturnMatches(const std::string& wanted, const std::string& candidate) {
  if (ustrcasecmpASCII(wanted.c_str(), candidate.c_str()) == 0) return true;
  if (!IsClassType(wanted) || !IsClassType(candidate)) return false;
  std::string wantedName = ClassNameOf(wanted), candidateName = ClassNameOf(candidate);
  // Climbs from the candidate's class, so a method returning a subclass satisfies a prototype
  // naming its super, but not the reverse. A candidate class that can't be found matches only by
  // the equal text above.
  for (const RuntimeClass* cls = ClassNamed(candidateName); cls; cls = cls->super)
    if (cls->name && ustrcasecmpASCII(stringStorage::CString(cls->name), wantedName.c_str()) == 0) return true;
  return false;
}

// Stricter than the return type: count, ByRef and type must agree for each parameter, with no
// allowance for subclasses. An empty candidate type, one with no comparable form, never matches.
bool ParametersMatch(const Prototype& wanted, const std::vector<Prototype::Parameter>& candidate) {
  if (candidate.size() != wanted.parameters.size()) return false;
  for (size_t i = 0; i < candidate.size(); ++i) {
    if (candidate[i].byReference != wanted.parameters[i].byReference) return false;
    if (candidate[i].type.empty() ||
        ustrcasecmpASCII(candidate[i].type.c_str(), wanted.parameters[i].type.c_str()) != 0)
      return false;
  }
  return true;
}

// The method entry at index of the method table followed by the named-method table.
const MethodEntry* MethodAt(const RuntimeClass* cls, int32_t index) {
  if (index < 0) return nullptr;
  if (index < cls->methodCount) return cls->methods ? &cls->methods[index] : nullptr;
  index -= cls->methodCount;
  if (index < cls->namedMethodCount) return cls->namedMethods ? &cls->namedMethods[index] : nullptr;
  return nullptr;
}

bool SignatureOf(const MethodEntry* entry, PluginSignature& out) {
  return entry && entry->signature &&
         ReadPluginSignature(stringStorage::CString(entry->signature), size_t(entry->signature->length), out);
}

// Searches the two tables of this one class without climbing to its super; the first match in
// table order wins. Entries lacking a readable signature or code are passed over.
void* SearchClass(const RuntimeClass* cls, const Prototype& wanted) {
  CountPluginMemberSearch();
  int32_t count = cls->methodCount + cls->namedMethodCount;
  PluginSignature signature;
  for (int32_t i = 0; i < count; ++i) {
    const MethodEntry* entry = MethodAt(cls, i);
    if (!SignatureOf(entry, signature) || !entry->code) continue;
    if (ustrcasecmpASCII(signature.name.c_str(), wanted.name.c_str()) != 0) continue;
    std::string returnType = ComparableTypeOfCode(signature.returnCode);
    // An empty type stands for a Sub, so a Sub and a Function of the same name are told apart here
    // before any types are compared.
    if (returnType.empty() != wanted.returnType.empty()) continue;
    if (!returnType.empty() && !ReturnMatches(wanted.returnType, returnType)) continue;
    std::vector<Prototype::Parameter> parameters;
    // Starts at 1 because entry 0 of the signature has no counterpart in the prototype: two
    // written parameters match a signature holding three.
    for (size_t p = 1; p < signature.parameters.size(); ++p)
      parameters.push_back({ComparableTypeOfCode(signature.parameters[p].code), signature.parameters[p].byReference});
    if (ParametersMatch(wanted, parameters)) return entry->code;
  }
  return nullptr;
}

// The answers of method look-ups, per class where the search starts.
IntMap<CaseBlindTable<void*>*>& MethodCache() {
  // Created on first use and never freed, so no destructor runs at exit while a plug-in might
  // still call in.
  static auto* cache = new IntMap<CaseBlindTable<void*>*>;
  return *cache;
}

// Null gives the empty type of a Sub. Arrays of other than one dimension also give an empty
// string, which ParametersMatch refuses for a parameter.
std::string TypeOfReference(const TypeReference* type) {
  if (!type) return std::string();
  if (type->kind == kArrayTypeKind) {
    auto* array = static_cast<const ArrayTypeReference*>(type);
    if (array->dimensions != 1) return std::string();
    return ComparableTypeOfName(TypeName(array->elementType).CString(), true);
  }
  return ComparableTypeOfName(TypeName(type).CString(), false);
}

// Applies the same tests as SearchClass to a function record, but counts parameters from 0, since
// here every entry corresponds to a written one.
bool GlobalMatches(const FunctionRecord* record, const Prototype& wanted) {
  if (!record->name || ustrcasecmpASCII(record->name, wanted.name.c_str()) != 0) return false;
  std::string returnType = TypeOfReference(record->returnType);
  if (returnType.empty() != wanted.returnType.empty()) return false;
  if (!returnType.empty() && !ReturnMatches(wanted.returnType, returnType)) return false;
  std::vector<Prototype::Parameter> parameters;
  for (int32_t p = 0; p < record->parameterCount; ++p)
    parameters.push_back({TypeOfReference(record->parameters[p].parameterType), record->parameters[p].byReference != 0});
  return ParametersMatch(wanted, parameters);
}

}  // namespace

int32_t PluginMemberSearchCount() { return gMemberSearches; }
void CountPluginMemberSearch() { ++gMemberSearches; }

extern "C" {

// An upper bound for enumeration: it includes entries for which VORNGetClassMethod returns 0, so a
// caller should skip such an index rather than stop there.
int32_t VORNCountClassMethods(RuntimeClass* cls) noexcept {
  if (!cls) {
    ReportFailedAssertion(kSource, 7013, "classDef");
    return 0;
  }
  return cls->methodCount + cls->namedMethodCount;
}

int32_t VORNGetClassMethod(RuntimeClass* cls, int32_t index, void** outCode, stringStorage** outDeclaration) noexcept {
  if (!cls) {
    ReportFailedAssertion(kSource, 7030, "classDef");
    return 0;
  }
  const MethodEntry* entry = MethodAt(cls, index);
  PluginSignature signature;
  if (!SignatureOf(entry, signature) || !entry->code) return 0;
  std::string text;
  // The text is built before either output is written, so a failure leaves both untouched. Either
  // output pointer may be null.
  if (outDeclaration && !PluginMethodDeclarationText(signature, false, text)) {
    ReportFailedAssertion(kSource, 7061, "-1 != lastParamDeclStart");
    return 0;
  }
  if (outCode) *outCode = entry->code;
  if (outDeclaration) *outDeclaration = stringStorage::FromBytes(text.data(), uint32_t(text.size()), kEncodingASCII);
  return 1;
}

int32_t VORNCountClassProperties(RuntimeClass* cls) noexcept { return cls ? cls->propertyCount : 0; }

int32_t VORNGetClassProperty(RuntimeClass* cls, int32_t index, void** outGetter, void** outSetter,
                             int32_t* outParameter, stringStorage** outDeclaration) noexcept {
  if (!cls || index < 0 || index >= cls->propertyCount || !cls->properties) return 0;
  const RuntimeProperty& property = cls->properties[index];
  const char* text = stringStorage::CString(property.name);
  // The stored name may carry a type code between percent signs: "Width%abc%" splits into the name
  // "Width" and the code "abc". Without a closing sign the code runs to the end of the text;
  // without any sign the type keeps its default state.
  const char* mark = strchr(text, '%');
  std::string name = mark ? std::string(text, size_t(mark - text)) : std::string(text);
  PluginTypeCode type;
  if (mark) {
    const char* code = mark + 1;
    const char* end = strchr(code, '%');
    ReadPluginTypeCode(code, end ? size_t(end - code) : strlen(code), type);
  }
  // The value 1 in an accessor slot is a marker, not an address, and is replaced by the generic
  // accessor of the property's type. Any other value, null included, is handed out as it stands.
  auto accessor = [](void* word, void* generic) { return word == reinterpret_cast<void*>(1) ? generic : word; };
  if (outGetter) *outGetter = accessor(property.getter, type.genericGetter);
  if (outSetter) *outSetter = accessor(property.setter, type.genericSetter);
  if (outParameter) *outParameter = property.parameter;
  if (outDeclaration) {
    std::string declaration = PluginPropertyDeclarationText(name, type);
    *outDeclaration = stringStorage::FromBytes(declaration.data(), uint32_t(declaration.size()), kEncodingASCII);
  }
  return 1;
}

void* VORNLoadObjectMethod(RuntimeObject* object, const char* prototype) noexcept {
  if (!object || !object->classPtr || !prototype) return nullptr;
  CaseBlindTable<void*>* answers = nullptr;
  if (!MethodCache().GetEntry(IntMapKey(object->classPtr), answers)) {
    answers = new CaseBlindTable<void*>;
    MethodCache().AddEntry(IntMapKey(object->classPtr), answers);
  }
  // Find returns a pointer to the stored answer, so a remembered null differs from a missing entry
  // and isn't searched again. The key is the prototype as written, so different spacing makes a
  // separate entry.
  if (void* const* known = answers->Find(prototype)) return *known;
  Prototype wanted;
  void* code = nullptr;
  if (ReadPrototype(prototype, wanted)) {
    // A prototype marked super starts at the parent class, yet its answer is stored under the
    // object's own class; a class without a parent yields null.
    const RuntimeClass* start = wanted.super ? object->classPtr->super : object->classPtr;
    if (start) code = SearchClass(start, wanted);
  }
  // Reached also when the prototype did not parse, so a malformed text is read only once per
  // class.
  answers->Add(prototype, code);
  return code;
}

void* VORNLoadGlobalMethod(const char* moduleName, const char* prototype) noexcept {
  (void)moduleName;  // every built-in global function is searched, whatever module is named
  Prototype wanted;
  if (!ReadPrototype(prototype, wanted)) return nullptr;
  // Must come before the count, which the loop relies on to cover the built-in functions.
  InitIntrinsicFunctions();
  int32_t count = CountIntrinsicFunctions();
  for (int32_t i = 0; i < count; ++i) {
    FunctionRecord* record = GetIntrinsicFunction(i);
    if (!record) {
      ReportFailedAssertion(kSource, 7180, "meth");
      continue;
    }
    if (GlobalMatches(record, wanted)) return record->function.toc;
  }
  return nullptr;
}

}  // extern "C"
