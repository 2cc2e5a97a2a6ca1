// Reading the declaration strings by which plug-ins describe their methods and
// events, such as "LoadPage(source As String, baseFile As FolderItem)".
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"

class DeclarationTokenizer;

struct ParsedPluginDeclaration {
  string name;
  string parameterText;  // from just after "(" to the end of the last parameter
  string returnText;     // the return type as written, "()" added for an array
  const TypeReference* returnType = nullptr;
  int32_t parameterCount = 0;
  ParameterDescriptor* parameters = nullptr;  // calloc'd, nil without parameters
  bool extends = false;  // the first parameter was marked Extends
  bool assigns = false;  // the last parameter was marked Assigns
  bool super = false;    // "Super." came before the name
};

// True when the declaration parses; the caller then owns the parameter array
// and the names in it. Main thread only: the tokenizer is shared.
bool ParsePluginDeclaration(const char* declaration, ParsedPluginDeclaration& out);

// Starts the tokenizer on a declaration and reads its head: an optional Sub or
// Function keyword, an optional "Super." (which sets super) and the name, left as
// the tokenizer's token text. False when the head does not parse.
bool ReadDeclarationHead(DeclarationTokenizer& tokenizer, const char* declaration, bool& super);
