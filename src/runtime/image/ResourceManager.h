// The resource manager: indexes the image's resources by four-character type and id.
// The bytes stay where the loader read them.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/strings/StringStorage.h"

struct ResourceEntry {
  uint32_t type;  // four-character code, first character most significant
  uint32_t id;    // compared as a signed 16-bit value
  const void* data;
  int32_t size;
  int32_t position;  // of the bytes in the executable file
};

class ResourceManager {
 public:
  virtual ~ResourceManager() = default;
  int32_t AddResource(uint32_t type, int16_t id, const void* data, int32_t size, int32_t position);
  int32_t GetCount() const { return int32_t(mEntries.size()); }
  ResourceEntry GetEntry(int32_t index) const;
  // The first entry with that type and id, in order of addition; all zero when none.
  ResourceEntry FindResource(uint32_t type, int16_t id) const;
  // A 'TEXT' resource as a string in the system encoding, with one reference; nil when missing.
  stringStorage* GetTextFile(int16_t id) const;

 private:
  std::vector<ResourceEntry> mEntries;
};

ResourceManager& TheResourceManager();

constexpr uint32_t FourCharCode(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint8_t(s[3]);
}

// The classes that resources become belong to the layers above the run time;
// each layer registers its maker. Until one does, that kind of resource gives nil.
struct RuntimeObject;
struct ResourceObjectHooks {
  RuntimeObject* (*newPicture)(const void* bmp, int32_t size);  // nil when it does not decode
  RuntimeObject* (*newMouseCursor)(void* gdkCursor, int16_t id);  // takes the cursor's reference
  RuntimeObject* (*newSound)(const char* path, int32_t offset);
  RuntimeObject* (*newMovie)(const char* path);
  RuntimeObject* (*openDatabase)(const string& name, const void* data, int32_t size);
};
void SetResourceObjectHooks(const ResourceObjectHooks& hooks);
// The hooks registered so far, so that a layer sets its own members only.
ResourceObjectHooks GetResourceObjectHooks();

extern "C" {
stringStorage* RuntimeGetTextFileFromResourceManager(int32_t id);
RuntimeObject* RuntimeGetBitmapFromResourceManager(int32_t id);
RuntimeObject* RuntimeGetCursorFromResourceManager(int32_t id);
RuntimeObject* RuntimeGetSoundFromResourceManager(int32_t id);
RuntimeObject* RuntimeGetMovieFromResource(int32_t id);
RuntimeObject* RuntimeGetDatabaseFromResource(int32_t id);
}
