// Plug-in declarations from hostile bytes: the input, cut at its first NUL, is
// read token by token to its end and then parsed as a declaration. Nothing may
// read outside the text, write past the token text or leak a parameter name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugins/declarations/DeclarationTokenizer.h"
#include "plugins/declarations/PluginDeclaration.h"
#include "runtime/objects/IntrinsicClassRegistry.h"

namespace {

// A class that type positions can name, so that lookups can succeed.
void RegisterTypeClass() {
  static bool done = [] {
    auto* definition = new ObjectDefinition;
    definition->className = string("FolderItem");
    RegisterIntrinsicClass(definition);
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegisterTypeClass();
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(strnlen(text.c_str(), text.size()));

  DeclarationTokenizer tokenizer;
  tokenizer.Begin(text.c_str());
  size_t previous = 0;
  for (size_t steps = 0; tokenizer.Next() != kTokenEnd; ++steps) {
    // Every token moves the read position on, and its text fits.
    if (tokenizer.Position() <= previous && steps) abort();
    if (tokenizer.TextLength() >= DeclarationTokenizer::kTextCapacity) abort();
    if (tokenizer.Position() > text.size()) abort();
    previous = tokenizer.Position();
  }

  ParsedPluginDeclaration parsed;
  if (ParsePluginDeclaration(text.c_str(), parsed)) {
    if (parsed.parameterCount && !parsed.parameters) abort();
    for (int32_t i = 0; i < parsed.parameterCount; ++i) {
      if (!parsed.parameters[i].name || !parsed.parameters[i].parameterType) abort();
      free(const_cast<char*>(parsed.parameters[i].name));
    }
    free(parsed.parameters);
  }
  return 0;
}
