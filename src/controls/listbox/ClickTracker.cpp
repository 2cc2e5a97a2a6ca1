// Double-click detection of the listbox.
#include "controls/listbox/ClickTracker.h"

#include <cstdlib>

bool ClickTracker::Record(int32_t x, int32_t y, uint32_t now, bool contextual, int32_t modifiers,
                          uint32_t doubleClickTicks) {
  int32_t dx = std::abs(x - lastX), dy = std::abs(y - lastY);
  bool sameContextual = contextual == lastContextual;
  // Unsigned: a clock that wrapped still measures the interval.
  bool inTime = now - lastTime < doubleClickTicks;
  isDouble = modifiers == lastModifiers && inTime && sameContextual && dx <= maxDistanceX && dy <= maxDistanceY;
  lastX = x;
  lastY = y;
  lastTime = now;
  lastContextual = contextual;
  lastModifiers = modifiers;
  return isDouble;
}
