// The origin of a Graphics object: its owner pane's place, plus a clip object's offset.
#include "graphics/language/GraphicsObject.h"

#include "graphics/context/Graphics.h"
#include "graphics/language/GraphicsRoad.h"

void GraphicsGetOrigin(RuntimeObject* o, int32_t* x, int32_t* y) {
  graphicsroad::Origin origin{0, 0};
  if (const GraphicsObject* g = reinterpret_cast<const GraphicsObject*>(o))
    origin = graphicsroad::OriginIn(g, g->context ? g->context->OwnerPane() : nullptr);
  if (x) *x = origin.x;
  if (y) *y = origin.y;
}
