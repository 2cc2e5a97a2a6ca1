// Loading and running the application image, and the questions the rest of the
// runtime asks about it afterwards (where its code lies, which function holds an address).
#include "runtime/image/ImageLoader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "runtime/support/ByteReader.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/app/ShutdownTasks.h"

namespace {

struct SymbolEntry {
  uint32_t offset;
  string name;
  // The least start of this entry and every entry after it in table order:
  // never decreasing along the table, whatever the table's order.
  uint32_t lowestFromHere;
};

ImageParts gImage;
std::vector<SymbolEntry>* gSymbolCache = nullptr;
uint64_t gSymbolComparisons = 0;

[[noreturn]] void StopOnMalformedImage(const std::string& fault) {
  fprintf(stderr, "Malformed application image: %s\n", fault.c_str());
  exit(1);
}

const std::vector<SymbolEntry>& SymbolCache() {
  if (!gSymbolCache) {
    gSymbolCache = new std::vector<SymbolEntry>;
    ByteReader r(gImage.symbols, gImage.symbolsSize);
    uint32_t count = 0;
    r.ReadU32(count);
    size_t namesStart = 4 + size_t(count) * 8;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t offset = 0, name = 0;
      if (!r.ReadU32(offset) || !r.ReadU32(name)) break;  // checked at load: never short
      const char* text = reinterpret_cast<const char*>(gImage.symbols + namesStart + name);
      gSymbolCache->push_back({offset, string(text), offset});
    }
    // Kept in table order, with the least start from each entry on, so that a
    // lookup searches instead of walking every symbol.
    for (size_t i = gSymbolCache->size(); i-- > 1;)
      (*gSymbolCache)[i - 1].lowestFromHere =
          std::min((*gSymbolCache)[i - 1].offset, (*gSymbolCache)[i].lowestFromHere);
  }
  return *gSymbolCache;
}

}  // namespace

void SetRunningImage(const ImageParts& parts) {
  gImage = parts;
  delete gSymbolCache;
  gSymbolCache = nullptr;
}

extern "C" uintptr_t ImageCodeBase() { return reinterpret_cast<uintptr_t>(gImage.code); }
extern "C" uint32_t ImageCodeSize() { return gImage.codeSize; }
extern "C" uintptr_t ImageDataBase() { return reinterpret_cast<uintptr_t>(gImage.data); }

bool LookupCodeSymbol(uintptr_t address, string* name, int32_t* offset) {
  *name = string();
  *offset = 0;
  if (!gImage.symbols || gImage.symbolsSize == 0) return false;
  const auto& symbols = SymbolCache();
  uintptr_t code = ImageCodeBase();
  if (address < code || address >= code + gImage.codeSize || symbols.empty()) return false;
  // Unsigned throughout: offsets and distances lie in 0 to the code length, which
  // may exceed the range of a signed integer only in a damaged image.
  uint32_t d = uint32_t(address - code);
  *offset = int32_t(gImage.codeSize);
  // The last entry in table order that starts below the address (in an ascending
  // table the nearest below, the last of several there): the entry before the
  // first from which on every entry starts at or above it.
  auto after = std::lower_bound(symbols.begin(), symbols.end(), d, [](const SymbolEntry& s, uint32_t at) {
    ++gSymbolComparisons;
    return s.lowestFromHere < at;
  });
  if (after != symbols.begin()) {
    const SymbolEntry& s = *(after - 1);
    *name = s.name;
    *offset = int32_t(d - s.offset);
  }
  return true;
}

uint64_t CodeSymbolComparisons() { return gSymbolComparisons; }

void LoadApplicationImage(const char* path) {
  ImageParts parts;
  std::string error;
  bool fromSection = false;
  FILE* exe = path && *path ? fopen(path, "rb") : nullptr;
  if (!exe) {
    std::string message = std::string("Can't open executable ") + (path ? path : "");
    ReportFailedAssertion("../Common/Linux/ImageLoader", 0, "exeFile", message.c_str());
  } else {
    struct stat st;
    uint64_t fileSize = fstat(fileno(exe), &st) == 0 ? uint64_t(st.st_size) : 0;
    uint32_t offset = 0, size = 0;
    if (FindImageSection(exe, fileSize, offset, size, error)) {
      if (!ReadImageFromSection(exe, fileSize, offset, size, parts, error)) StopOnMalformedImage(error);
      fromSection = true;
    } else if (!error.empty()) {
      StopOnMalformedImage(error);
    }
    fclose(exe);
  }
  if (!fromSection && !ReadImageFromPartFiles(parts, error)) StopOnMalformedImage(error);
  if (parts.codeSize == 0) StopOnMalformedImage("the image has no code");
  if (!CheckImageSymbols(parts.symbols, parts.symbolsSize, parts.codeSize, error)) StopOnMalformedImage(error);
  SetRunningImage(parts);
  if (!ApplyImageImports(parts, error) || !RegisterImageResources(parts, error) || !ApplyImageOptions(parts, error))
    StopOnMalformedImage(error);

  auto entry = reinterpret_cast<int (*)()>(parts.code);
  entry();
  RunShutdownTasks();
}
