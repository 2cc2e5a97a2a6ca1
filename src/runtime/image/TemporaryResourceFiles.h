// Temporary files that hold a resource's bytes for a player that reads files
// (sounds, movies). Each is created with mkstemps in "/tmp", so no other process
// can take its name between choosing and creating it, and removed at shutdown.
#pragma once

#include <cstddef>
#include <string>

// Writes the bytes to a new file "/tmp/XXXXXX<extension>"; its path, or empty
// when it cannot be created or written (nothing is left behind then).
std::string WriteTemporaryResourceFile(const void* data, size_t size, const char* extension);

// The folder the files go to; tests point it elsewhere.
void SetTemporaryResourceFolder(const std::string& folder);
