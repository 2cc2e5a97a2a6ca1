// Drawing a drawable through a context.
#include "graphics/drawables/Drawable.h"

#include "graphics/context/Graphics.h"
#include "graphics/panes/Pane.h"

void Drawable::DrawToGraphics(Graphics* g, const VQ::Rect& src, const VQ::Rect& dst, bool transparent) {
  if (!g) return;
  g->PrepareDrawing();
  g->BeginPictureDraw();
  Pane* owner = g->OwnerPane();
  DrawPart(g, src, dst, owner && owner->IsSubPane(), transparent);
}
