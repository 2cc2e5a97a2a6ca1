// The optional media libraries (GStreamer 0.10, xine-lib, libsndfile), opened
// by name at run time through the runtime's library loader and bound once per
// process: each Load function answers whether the library and every function
// the runtime needs from it are present. No header of these libraries is used;
// the types below are what the runtime passes and reads.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

// The loader the bindings open libraries with (the runtime's, by default).
// Setting one forgets every binding made so far, so that the next Load
// function looks again: the tests hide or offer libraries this way.
using MediaLibraryLoader = void* (*)(const string& name);
MediaLibraryLoader SetMediaLibraryLoader(MediaLibraryLoader loader);
void* OpenMediaLibrary(const char* name);
// Counts the bindings so that a new loader resets them.
uint32_t MediaLibraryGeneration();

// Binds each named function of the table from the library into its slot;
// true when all were found.
struct MediaFunctionSlot {
  const char* name;
  void** slot;
};
bool BindMediaFunctions(void* library, const MediaFunctionSlot* slots, int count);
