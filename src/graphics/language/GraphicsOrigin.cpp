// The origin of a Graphics object: its owner pane's place, plus a clip object's offset.
#include "graphics/language/GraphicsObject.h"

#include "graphics/context/Graphics.h"
#include "graphics/panes/Pane.h"

void GraphicsGetOrigin(RuntimeObject* o, int32_t* x, int32_t* y) {
  int32_t ox = 0, oy = 0;
  const GraphicsObject* g = reinterpret_cast<const GraphicsObject*>(o);
  if (g && g->context) {
    if (Pane* owner = g->context->OwnerPane()) {
      ox = owner->Bounds().left;
      oy = owner->Bounds().top;
    }
  }
  if (g && g->parent) {
    ox += g->offsetX;
    oy += g->offsetY;
  }
  if (x) *x = ox;
  if (y) *y = oy;
}
