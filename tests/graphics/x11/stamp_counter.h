// A native context that counts the stamps of a thick pen: a thick line is
// drawn as one PaintRect per stamp.
#pragma once

#include <cstdint>

#include "graphics/gtk/GraphicsGTK.h"

namespace canvas {

class StampCounter : public GraphicsGTK {
 public:
  using GraphicsGTK::GraphicsGTK;
  void PaintRect(const VQ::Rect& r) override {
    ++stamps;
    GraphicsGTK::PaintRect(r);
  }
  int64_t stamps = 0;
};

}  // namespace canvas
