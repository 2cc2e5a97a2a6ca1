// The plug-in resources of an image: a length byte, the library's file name,
// then the library's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct PluginResourceRecord {
  std::string fileName;
  const uint8_t* library = nullptr;
  size_t librarySize = 0;
};

// False, with the reason in error, when the record is cut short or its name is
// not a plain file name of 1 to 127 bytes (no "/", not "." or "..").
bool ReadPluginResource(const void* data, size_t size, PluginResourceRecord& out, std::string& error);
