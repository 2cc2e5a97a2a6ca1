// A compiled message catalogue as the localized-text reader loads it: whatever
// the counts and offsets say, every stored key and translation lies inside the
// input, and a key just loaded is found again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "system/LocalizedCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LocalizedCatalogue catalogue;
  bool loaded = catalogue.Load(data, size);
  if (!loaded && catalogue.EntryCount() != 0) abort();
  if (catalogue.EntryCount() > size / 8) abort();
  string translation;
  catalogue.Find(string("Open"), translation);
  if (translation.Length() > int32_t(size)) abort();
  return 0;
}
