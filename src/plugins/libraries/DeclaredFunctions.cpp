// LoadFunctionPointerFromLibrary and IsFunctionAvailable over two caches keyed by
// the names' texts: a library name maps to its handle, a library and function
// name pair to the function's address. Keys are texts, not the name records, so
// one function name asked of two libraries gets each library's own symbol, and a
// record freed and reused at the same address can never find a stale answer.
#include "plugins/libraries/DeclaredFunctions.h"

#include <dlfcn.h>

#include "plugins/libraries/LinkerScript.h"
#include "runtime/support/UnixHelper.h"

namespace {

constexpr size_t kFirstBucketCount = 1024;

void* SystemFindSymbol(void* handle, const char* name) { return dlsym(handle, name); }

DeclaredFunctionLoader gLoader = {LoadDeclaredLibrary, SystemFindSymbol};

TextPairCache& LibraryCache() {
  static TextPairCache cache;
  return cache;
}

TextPairCache& FunctionCache() {
  static TextPairCache cache;
  return cache;
}

}  // namespace

TextPairCache::TextPairCache() : mBuckets(kFirstBucketCount, -1) {}

// FNV-1a over both texts with a separator, so ("ab", "c") and ("a", "bc") differ.
uint32_t TextPairCache::Hash(const char* first, size_t firstLength, const char* second, size_t secondLength) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < firstLength; ++i) h = (h ^ uint8_t(first[i])) * 16777619u;
  h = (h ^ 0xFFu) * 16777619u;
  for (size_t i = 0; i < secondLength; ++i) h = (h ^ uint8_t(second[i])) * 16777619u;
  return h;
}

bool TextPairCache::Find(const char* first, size_t firstLength, const char* second, size_t secondLength,
                         void** value) const {
  uint32_t h = Hash(first, firstLength, second, secondLength);
  for (int32_t i = mBuckets[h & (mBuckets.size() - 1)]; i >= 0; i = mEntries[size_t(i)].next) {
    const Entry& e = mEntries[size_t(i)];
    if (e.hash == h && e.first.size() == firstLength && e.second.size() == secondLength &&
        e.first.compare(0, firstLength, first, firstLength) == 0 &&
        e.second.compare(0, secondLength, second, secondLength) == 0) {
      *value = e.value;
      return true;
    }
  }
  return false;
}

void TextPairCache::Insert(const char* first, size_t firstLength, const char* second, size_t secondLength,
                           void* value) {
  if (mEntries.size() >= mBuckets.size()) Grow();
  uint32_t h = Hash(first, firstLength, second, secondLength);
  int32_t& head = mBuckets[h & (mBuckets.size() - 1)];
  mEntries.push_back({std::string(first, firstLength), std::string(second, secondLength), value, h, head});
  head = int32_t(mEntries.size() - 1);
}

void TextPairCache::Grow() {
  mBuckets.assign(mBuckets.size() * 2, -1);
  for (size_t i = 0; i < mEntries.size(); ++i) {
    int32_t& head = mBuckets[mEntries[i].hash & (mBuckets.size() - 1)];
    mEntries[i].next = head;
    head = int32_t(i);
  }
}

void SetDeclaredFunctionLoader(const DeclaredFunctionLoader* loader) {
  gLoader = loader ? *loader : DeclaredFunctionLoader{LoadDeclaredLibrary, SystemFindSymbol};
  LibraryCache() = TextPairCache();
  FunctionCache() = TextPairCache();
}

void* LoadDeclaredLibrary(const char* name) {
  if (void* handle = UnixHelper::LoadLibrary(string(name))) return handle;
  return LoadLibraryThroughLinkerScript(name);
}

extern "C" void* LoadFunctionPointerFromLibrary(stringStorage* functionName, stringStorage* libraryName) {
  const char* function = stringStorage::CString(functionName);
  const char* library = stringStorage::CString(libraryName);
  size_t functionLength = functionName ? size_t(functionName->length) : 0;
  size_t libraryLength = libraryName ? size_t(libraryName->length) : 0;
  void* address = nullptr;
  if (FunctionCache().Find(library, libraryLength, function, functionLength, &address)) return address;
  void* handle = nullptr;
  if (!LibraryCache().Find(library, libraryLength, "", 0, &handle)) {
    handle = gLoader.loadLibrary(library);
    LibraryCache().Insert(library, libraryLength, "", 0, handle);
  }
  if (!handle) return nullptr;
  address = gLoader.findSymbol(handle, function);
  FunctionCache().Insert(library, libraryLength, function, functionLength, address);
  return address;
}

extern "C" int32_t IsFunctionAvailable(RuntimeObject*, stringStorage* functionName, stringStorage* libraryName) {
  return LoadFunctionPointerFromLibrary(functionName, libraryName) ? 1 : 0;
}
