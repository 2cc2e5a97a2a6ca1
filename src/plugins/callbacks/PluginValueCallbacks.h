// The plug-in callbacks on strings and the runtime's state: building and reading
// strings, encodings, conversions, version and debug queries, the stack limit
// and yielding to the main loop. A string handed out that the plug-in did not
// pass in carries one reference, which the plug-in gives back with
// VORNUnlockString. No callback raises; nil is the empty string throughout.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

extern "C" {
const char* StringGetCString(stringStorage* text) noexcept;
const unsigned char* StringGetPString(stringStorage* text) noexcept;
stringStorage* VORNBuildString(const char* bytes, int32_t length) noexcept;
double VORNGetVQVersion() noexcept;
int32_t VORNInDebugMode() noexcept;
int32_t VORNinRuntime() noexcept;
void VORNYieldToVQ() noexcept;
RuntimeObject* VORNGetProjectFolder() noexcept;
uint32_t VORNGetStackLimit() noexcept;
void VORNSetStackLimit(uint32_t bytes) noexcept;
uint32_t VORNGetStringEncoding(stringStorage* text) noexcept;
void VORNSetStringEncoding(stringStorage* text, uint32_t encoding) noexcept;
uint32_t VORNGetFontEncoding(const char* fontName) noexcept;
stringStorage* VORNConvertString(stringStorage* text, uint32_t encoding) noexcept;
void VORNStripAmpersands(stringStorage** variable) noexcept;
}
