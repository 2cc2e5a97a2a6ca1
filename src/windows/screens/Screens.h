// The Screen class and its global functions: the size, depth and work area of
// the display, read from GDK and the root window's "_NET_WORKAREA".
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/support/VQToolbox.h"

class ObjectDefinition;

// A Screen object: the header, the placeholder mImp, then nine 32-bit fields
// (bytes 28 to 60 in the i386 layout compiled code reads).
struct ScreenObject {
  RuntimeObject header;
  int32_t imp;
  int32_t left, top, width, height, depth;
  int32_t availableLeft, availableTop, availableWidth, availableHeight;
};

ObjectDefinition* GetScreenDefinition();

extern "C" {
int32_t getScreenCount() noexcept;
// A new Screen object (one reference, the caller's) for index 0; nil otherwise.
RuntimeObject* getScreen(int32_t index) noexcept;
int32_t screenLeftGetter(RuntimeObject* screen, int32_t parameter) noexcept;
int32_t screenTopGetter(RuntimeObject* screen, int32_t parameter) noexcept;
int32_t screenWidthGetter(RuntimeObject* screen, int32_t parameter) noexcept;
int32_t screenHeightGetter(RuntimeObject* screen, int32_t parameter) noexcept;
int32_t screenDepthGetter(RuntimeObject* screen, int32_t parameter) noexcept;
}

// A screen's full rectangle and its available area (left, top, right, bottom).
struct ScreenAreas {
  VQ::Rect full;
  VQ::Rect available;
};
// The areas of screen index (the screen count is 1: other indexes answer false).
bool GetScreenAreas(int32_t index, ScreenAreas* areas);

// The depth of screen 0, read once; a missing screen is reported ("screen").
int32_t GetScreenDepth();
