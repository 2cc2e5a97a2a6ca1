// Double-click detection of the listbox: a press is a double click when it
// comes within the double-click interval of the previous one, with the same
// modifiers and the same contextual flag, at most 4 pixels away each way.
#pragma once

#include <cstdint>

struct ClickTracker {
  int32_t lastX = -1;
  int32_t lastY = -1;
  bool isDouble = false;
  bool lastContextual = false;
  uint32_t lastTime = 0;  // ticks of 1/60 s
  int32_t lastModifiers = 0;
  int32_t maxDistanceX = 4;
  int32_t maxDistanceY = 4;

  // Records a press and answers whether it is a double click.
  bool Record(int32_t x, int32_t y, uint32_t now, bool contextual, int32_t modifiers, uint32_t doubleClickTicks);
};
