// Functions that the application declares in shared libraries, resolved when
// first called: by the library's and the function's names, with every answer,
// negative ones included, kept for the rest of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

extern "C" {
// The function's address, or nil when the library or the function is not there.
void* LoadFunctionPointerFromLibrary(stringStorage* functionName, stringStorage* libraryName);
// Whether LoadFunctionPointerFromLibrary finds an address; the object is not used.
int32_t IsFunctionAvailable(RuntimeObject* unused, stringStorage* functionName, stringStorage* libraryName);
}

// A chained hash map keyed by one or two byte texts, found without copying them.
// Entries are never removed.
class TextPairCache {
 public:
  TextPairCache();
  // True and *value when the pair is present.
  bool Find(const char* first, size_t firstLength, const char* second, size_t secondLength, void** value) const;
  void Insert(const char* first, size_t firstLength, const char* second, size_t secondLength, void* value);
  size_t size() const { return mEntries.size(); }

 private:
  struct Entry {
    std::string first, second;
    void* value;
    uint32_t hash;
    int32_t next;
  };
  static uint32_t Hash(const char* first, size_t firstLength, const char* second, size_t secondLength);
  void Grow();
  std::vector<Entry> mEntries;
  std::vector<int32_t> mBuckets;  // index of a chain's first entry, or -1
};

// How the caches find libraries and symbols; tests count the calls through it.
struct DeclaredFunctionLoader {
  void* (*loadLibrary)(const char* name);
  void* (*findSymbol)(void* handle, const char* name);
};
// Replaces the loader (nil restores the system's) and empties both caches.
void SetDeclaredFunctionLoader(const DeclaredFunctionLoader* loader);

// The library's name as UnixHelper::LoadLibrary takes it, else as a linker script.
void* LoadDeclaredLibrary(const char* name);
