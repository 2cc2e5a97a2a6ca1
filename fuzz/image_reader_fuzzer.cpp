// libFuzzer target of the image reader: an input is a .vq section. It is read
// into its six parts, its symbols checked, its imports bound (with no shared
// library opened), its resources and options registered; then symbols and
// resources are looked up as the exception machinery and the program would.
// Every fault must be a refusal with a message, never a wild access.
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/image/ImageLoader.h"
#include "runtime/image/ResourceManager.h"

namespace {

// Reports go on as OK would, without a dialog.
bool Continue(const RuntimeErrorReport&) { return true; }
void* NoLibrary(const string&) { return nullptr; }

void FreeParts(ImageParts& p) {
  if (p.code) munmap(p.code, p.codeSize ? p.codeSize : 1);
  for (uint8_t* block : {p.data, p.imports, p.symbols, p.resources, p.options}) free(block);
}

void LookUp(const ImageParts& parts, int32_t firstResource) {
  string name;
  int32_t offset = 0;
  uintptr_t code = ImageCodeBase();
  for (uint32_t d = 0; d <= parts.codeSize; d += 1 + parts.codeSize / 64) LookupCodeSymbol(code + d, &name, &offset);
  LookupCodeSymbol(code + parts.codeSize - 1, &name, &offset);
  volatile uint8_t sink = 0;
  ResourceManager& resources = TheResourceManager();
  for (int32_t i = firstResource; i < resources.GetCount(); ++i) {
    ResourceEntry e = resources.GetEntry(i);
    const uint8_t* bytes = static_cast<const uint8_t*>(e.data);
    for (int32_t k = 0; k < e.size; k += 1 + e.size / 16) sink = sink + bytes[k];
    if (e.size > 0) sink = sink + bytes[e.size - 1];
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetRuntimeErrorAlertHook(&Continue);
  SetImageLibraryLoader(&NoLibrary);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size ? size : 1, "rb");
  if (!file) return 0;
  ImageParts parts;
  std::string error;
  bool ok = size > 0 && ReadImageFromSection(file, size, 0, uint32_t(size), parts, error);
  fclose(file);
  if (ok && parts.codeSize > 0 && CheckImageSymbols(parts.symbols, parts.symbolsSize, parts.codeSize, error)) {
    int32_t firstResource = TheResourceManager().GetCount();
    SetRunningImage(parts);
    if (ApplyImageImports(parts, error) && RegisterImageResources(parts, error) && ApplyImageOptions(parts, error))
      LookUp(parts, firstResource);
    SetRunningImage(ImageParts());
  }
  FreeParts(parts);
  return 0;
}
