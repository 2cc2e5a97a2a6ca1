/*
 * Turns a declaration string into a name, parameter descriptors and a return type. Parse reads the
 * head, then the parameter list and the return type, all through one shared tokenizer. Parameters
 * gather in a temporary list that owns their names. Only when the whole declaration has parsed
 * does ParsePluginDeclaration move them into the descriptor array; otherwise it frees them and
 * hands back an empty result.
 */
#include "plugins/declarations/PluginDeclaration.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "plugins/declarations/DeclarationTokenizer.h"
#include "plugins/declarations/PluginTypeClasses.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"

namespace {

// Besides the tokens it returns, its current text is an input to TypeOfToken and Parse, so two
// declarations cannot be read at the same time.
DeclarationTokenizer gTokenizer;

// These names are not keywords of the tokenizer, so they arrive as identifiers and are looked up
// here.
const struct {
  const char* name;
  BuiltinTypeIndex type;
} kNamedTypes[] = {
    {"UInt64", kTypeUInt64}, {"Int64", kTypeInt64},       {"UInt32", kTypeUInt32},   {"Int32", kTypeInteger},
    {"UInt16", kTypeUInt16}, {"Int16", kTypeInt16},       {"UInt8", kTypeUInt8},     {"Int8", kTypeInt8},
    {"Ptr", kTypePtr},       {"WindowPtr", kTypeWindowPtr}, {"CString", kTypeCString}, {"PString", kTypePString},
    {"OSType", kTypeOSType}, {"Currency", kTypeCurrency},
};

// The type a type token names; nil when it names none.
const TypeReference* TypeOfToken(int32_t token) {
  // Any other token, the end of the text included, gives nil, which makes the caller reject the
  // declaration.
  switch (token) {
    case kTokenInteger: return BuiltinType(kTypeInteger);
    case kTokenString: return BuiltinType(kTypeString);
    case kTokenSingle: return BuiltinType(kTypeSingle);
    case kTokenDouble: return BuiltinType(kTypeDouble);
    case kTokenBoolean: return BuiltinType(kTypeBoolean);
    case kTokenColor: return BuiltinType(kTypeColor);
    case kTokenObject: return GetObjectDefinition();
    case kTokenIdentifier: break;
    default: return nullptr;
  }
  // The name comes from the tokenizer's current text, so this must run before the next token is
  // read. Built-in names win over plug-in classes of the same name.
  string name(gTokenizer.Text(), uint32_t(gTokenizer.TextLength()), kEncodingUTF8);
  for (const auto& named : kNamedTypes)
    if (name.Compare(string(named.name)) == 0) return BuiltinType(named.type);
  return FindPluginTypeClass(name);
}

// One array type per element type, kept for the life of the process: the
// definitions that point at them never go away either.
const TypeReference* ArrayOf(const TypeReference* element) {
  // Because each element type has a single array type, equal arrays share one pointer. The
  // reference into the map is nil on first use and is filled in place.
  static auto* arrays = new std::unordered_map<const TypeReference*, ArrayTypeReference*>;
  ArrayTypeReference*& array = (*arrays)[element];
  if (!array) array = new ArrayTypeReference{{kArrayTypeKind}, element, 1};
  return array;
}

enum Modifier { kNoModifier, kModifierByRef, kModifierExtends, kModifierAssigns };

// The name is a strdup copy that the list owns until it is freed or passed to a descriptor.
struct PendingParameter {
  char* name;
  const TypeReference* type;
  bool byReference;
  bool hasDefault;
};

// For failed parses only: after a successful one the descriptors hold the same name pointers.
void FreeNames(std::vector<PendingParameter>& parameters) {
  for (auto& p : parameters) free(p.name);
  parameters.clear();
}

// Reads the parameters after "(" up to and with ")"; false when they do not parse.
bool ParseParameters(std::vector<PendingParameter>& parameters, size_t& textEnd, bool& firstExtends,
                     bool& lastAssigns) {
  int32_t token = gTokenizer.Next();
  if (token == ')') return true;
  for (;;) {
    Modifier modifier = kNoModifier;
    switch (token) {
      case kTokenByRef: modifier = kModifierByRef; break;
      case kTokenByVal: break;
      case kTokenExtends: modifier = kModifierExtends; break;
      case kTokenAssigns: modifier = kModifierAssigns; break;
      // No modifier was written, so this token should be the name; giving it back lets the next
      // read see it.
      default: gTokenizer.GiveBackToken(token);
    }
    if (gTokenizer.Next() != kTokenIdentifier) return false;
    PendingParameter p{strdup(gTokenizer.Text()), nullptr, modifier == kModifierByRef, false};
    // Added before its type is known, so that a failure further on still finds the name in the
    // list and frees it.
    parameters.push_back(p);
    token = gTokenizer.Next();
    bool array = false;
    if (token == '(') {
      if (gTokenizer.Next() != ')') return false;
      array = true;
      token = gTokenizer.Next();
    }
    if (token != kTokenAs) return false;
    const TypeReference* type = TypeOfToken(gTokenizer.Next());
    if (!type) return false;
    parameters.back().type = array ? ArrayOf(type) : type;
    // Noted before the delimiter is read, so the parameter text ends with the type and leaves out
    // the ")".
    textEnd = gTokenizer.TokenEnd();
    token = gTokenizer.Next();
    if (token == '=') {
      // The default value itself is not kept, only that there is one. It is a single token after
      // an optional minus: "= -1" reads "-" and then "1".
      token = gTokenizer.Next();
      if (token == '-') token = gTokenizer.Next();
      if (token == kTokenEnd) return false;
      parameters.back().hasDefault = true;
      textEnd = gTokenizer.TokenEnd();
      token = gTokenizer.Next();
    }
    firstExtends = firstExtends || (modifier == kModifierExtends && parameters.size() == 1);
    // Overwritten for each parameter, so after the loop it speaks for the last one alone.
    lastAssigns = modifier == kModifierAssigns;
    if (token == ')') return true;
    if (token != ',') return false;
    token = gTokenizer.Next();
  }
}

bool Parse(const char* declaration, ParsedPluginDeclaration& out, std::vector<PendingParameter>& parameters) {
  if (!ReadDeclarationHead(gTokenizer, declaration, out.super)) return false;
  // Copied at once, since the next token replaces the text.
  out.name = string(gTokenizer.Text(), uint32_t(gTokenizer.TextLength()), kEncodingUTF8);
  int32_t token = gTokenizer.Next();
  if (token == '(') {
    // For "LoadPage(source As String)" the parameter text runs from offset 9, just past the "(",
    // to offset 25.
    size_t textStart = gTokenizer.TokenEnd();
    size_t textEnd = textStart;
    if (!ParseParameters(parameters, textEnd, out.extends, out.assigns)) return false;
    out.parameterText = string(declaration + textStart, uint32_t(textEnd - textStart), kEncodingUTF8);
    token = gTokenizer.Next();
  }
  if (token == kTokenAs) {
    const TypeReference* type = TypeOfToken(gTokenizer.Next());
    if (!type) return false;
    // Kept before looking for "(", which overwrites the token text.
    std::string text(gTokenizer.Text(), gTokenizer.TextLength());
    if (gTokenizer.Next() == '(') {
      type = ArrayOf(type);
      text += "()";
    }
    out.returnType = type;
    out.returnText = string(text.data(), uint32_t(text.size()), kEncodingUTF8);
  }
  // Also rejects overlong tokens that no earlier step refused, such as a too long number given as
  // a default value.
  return !gTokenizer.Overflowed();
}

}  // namespace

// Sets super to true but never to false, so the caller must clear it first. A keyword cannot serve
// as the name, because its token is not an identifier.
bool ReadDeclarationHead(DeclarationTokenizer& tokenizer, const char* declaration, bool& super) {
  tokenizer.Begin(declaration);
  int32_t token = tokenizer.Next();
  if (token == kTokenSub || token == kTokenFunction) token = tokenizer.Next();
  if (token == kTokenSuper) {
    if (tokenizer.Next() != '.') return false;
    super = true;
    token = tokenizer.Next();
  }
  return token == kTokenIdentifier;
}

bool ParsePluginDeclaration(const char* declaration, ParsedPluginDeclaration& out) {
  // Overwrites the result without freeing a parameter array it may still hold from an earlier
  // call.
  out = ParsedPluginDeclaration();
  std::vector<PendingParameter> parameters;
  if (!declaration || !Parse(declaration, out, parameters)) {
    FreeNames(parameters);
    out = ParsedPluginDeclaration();
    return false;
  }
  out.parameterCount = int32_t(parameters.size());
  if (!parameters.empty()) {
    // Zeroed memory, so descriptor fields not set below are zero.
    out.parameters = static_cast<ParameterDescriptor*>(calloc(parameters.size(), sizeof(ParameterDescriptor)));
    for (size_t i = 0; i < parameters.size(); ++i) {
      // Ownership of the name passes to the descriptor here; the list goes away without freeing
      // it.
      out.parameters[i].name = parameters[i].name;
      out.parameters[i].parameterType = parameters[i].type;
      out.parameters[i].byReference = parameters[i].byReference;
      out.parameters[i].hasDefault = parameters[i].hasDefault;
    }
  }
  if (out.extends && !out.parameterCount) out.extends = false;
  return true;
}
