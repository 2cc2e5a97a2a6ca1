// A control's DrawInto: its pane drawn into a Graphics object.
#include "graphics/language/GraphicsObject.h"
#include "windows/panes/ControlObject.h"
#include "windows/panes/SubPane.h"

namespace {

__attribute__((noinline)) void DrawInto(RuntimeObject* control, RuntimeObject* graphics, int32_t left, int32_t top) {
  SubPane* pane = control ? reinterpret_cast<ControlObject*>(control)->pane : nullptr;
  Graphics* g = pane ? GraphicsContextForDrawing(graphics) : nullptr;
  if (!g) return;
  int32_t ox = 0, oy = 0;
  GraphicsGetOrigin(graphics, &ox, &oy);
  pane->DrawInto(g, left + ox, top + oy);
}

}  // namespace

// The pane draws itself at (left, top) plus the graphics' origin, when the
// control, its pane, the graphics and its drawing context exist.
extern "C" void RuntimeControlDrawInto(RuntimeObject* control, RuntimeObject* graphics, int32_t left, int32_t top) {
  DrawInto(control, graphics, left, top);
}
