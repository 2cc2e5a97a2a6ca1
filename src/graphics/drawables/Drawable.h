// The native image behind every picture, as far as drawing contexts need it: a
// drawable draws a part of itself, scaled, into a context.
#pragma once

#include "runtime/support/VQToolbox.h"

class Graphics;

class Drawable {
 public:
  virtual ~Drawable() = default;

  // Calls the context's PrepareDrawing and BeginPictureDraw, then DrawPart with
  // whether the context's owner pane is a sub-pane.
  void DrawToGraphics(Graphics* g, const VQ::Rect& src, const VQ::Rect& dst, bool transparent);

  // Draws the source rectangle of the image into the destination rectangle of g.
  virtual void DrawPart(Graphics* g, const VQ::Rect& src, const VQ::Rect& dst, bool intoSubPane,
                        bool transparent) = 0;
};
