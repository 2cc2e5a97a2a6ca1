// Method signatures and property type codes from hostile bytes, as an image's
// class tables carry them: the input is read as a signature and written out as
// declaration texts both ways, and read code by code as a property's type.
// Nothing may read outside the input or loop without consuming it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugins/declarations/PluginMemberTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  PluginSignature signature;
  if (ReadPluginSignature(text.data(), text.size(), signature)) {
    std::string declaration;
    PluginMethodDeclarationText(signature, false, declaration);
    PluginMethodDeclarationText(signature, true, declaration);
    for (const PluginSignature::Parameter& parameter : signature.parameters)
      if (parameter.code.empty()) abort();
    ComparableTypeOfCode(signature.returnCode);
  }
  for (size_t at = 0; at < text.size();) {
    PluginTypeCode code;
    size_t used = ReadPluginTypeCode(text.data() + at, text.size() - at, code);
    if (used == 0 || used > text.size() - at) abort();
    PluginPropertyDeclarationText("Name", code);
    ComparableTypeOfName(code.name, code.dimensions == 1);
    at += used;
  }
  return 0;
}
