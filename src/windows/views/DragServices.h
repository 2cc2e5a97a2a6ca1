// What the window views read of the drag-and-drop services (windows/drag/),
// which register nothing with them: the drag item being delivered to a pane
// and the action of a drag item. Without those services there is no item and
// the action is 0.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

class SubPane;

RuntimeObject* CurrentPaneDragItem(SubPane* pane) __attribute__((weak));
int32_t DragItemAction(RuntimeObject* item) __attribute__((weak));

inline RuntimeObject* DeliveredDragItem(SubPane* pane) {
  return CurrentPaneDragItem ? CurrentPaneDragItem(pane) : nullptr;
}
inline int32_t DragActionOf(RuntimeObject* item) { return item && DragItemAction ? DragItemAction(item) : 0; }
