// The global functions of the application and its windows: the application
// and System objects, the open windows, controls by name, focus and the
// desktop's interface colours.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

extern "C" {
RuntimeObject* getAppObject();
RuntimeObject* newAppleEventObject();
RuntimeObject* getAppleEventTarget();
RuntimeObject* newAppleEventTarget();
int32_t getWindowCount();
RuntimeObject* getWindow(int32_t index);
RuntimeObject* RuntimeControlFetch(RuntimeObject* window, stringStorage* name);
RuntimeObject* RuntimeControlReference(RuntimeObject* window, stringStorage* name);
RuntimeObject* RuntimeControlArrayItemReference(RuntimeObject* window, stringStorage* name, int32_t index);
void clearFocus();
void lineTrace();
int32_t getFrameColor();
int32_t getFillColor();
int32_t getTextColor();
int32_t getLightTingeColor();
int32_t getDarkTingeColor();
int32_t getLightBevelColor();
int32_t getDarkBevelColor();
int32_t GetDisabledTextColor();
int32_t getHilightColor();
}

// A 16-bit system colour as 0xRRGGBB, each component over 257.
int32_t SystemColourRGB(int32_t index);
