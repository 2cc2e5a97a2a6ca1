// Loading of the plug-in libraries carried in the image.
#pragma once

// Loads every plug-in library of the image and completes its classes.
void InitPlugins();

#include <cstdint>

// Kept for images built for another platform, whose start code hands its plug-in
// setting to this entry: the value is stored where nothing reads it.
extern "C" void Win32InstallPlugins(int32_t value);
