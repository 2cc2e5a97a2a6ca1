// The shape plotter: draws a tree of vector shapes onto one native Graphics
// through its own operations (polygons, ovals, lines, text, offscreen
// pictures). Rotated text and pictures go through offscreen pictures rotated
// pixel by pixel. A part of a shape (fill or border) is drawn when its fraction
// is at least one half, or below that when the context's auxiliary flag is set.
#pragma once

#include "graphics/context/Graphics.h"
#include "graphics/shapes/Shapes.h"

constexpr int kShapePlotDepth = 128;

class ShapePlotter {
 public:
  explicit ShapePlotter(Graphics* g) : mGraphics(g) {}
  virtual ~ShapePlotter() = default;
  ShapePlotter(const ShapePlotter&) = delete;
  ShapePlotter& operator=(const ShapePlotter&) = delete;

  // Groups recurse with depth - 1; a group reached with depth 0 draws nothing.
  virtual void Plot(RuntimeObject* object, int depth);
  // The shape moved by (dx, dy) for the drawing and moved back, at depth 128.
  virtual void PlotAt(RuntimeObject* object, int dx, int dy);
  virtual void PlotPath(RuntimeObject* shape);
  virtual void PlotOval(RuntimeObject* shape);
  virtual void PlotOutline(RuntimeObject* shape);
  virtual void PlotString(RuntimeObject* shape);
  virtual void PlotPixmap(RuntimeObject* shape);
  virtual void PlotFigure(RuntimeObject* shape);
  virtual void PlotPolygon(RuntimeObject* shape, const Outline& outline);

 private:
  bool Qualifies(double fraction);
  void SetOpacity(double fraction);
  void SetColour(uint32_t rgb);
  // The owner pane's left and top, added to native lines, ovals, text and pictures.
  void PaneOffset(int* left, int* top);
  // A filled polygon of the points, rounded (trunc(v + 0.5)) or truncated.
  void FillPoints(const Outline& points, bool rounded);
  // The outline filled in the fill colour when the fill qualifies.
  void FillOutline(const Object2DRecord* s, const Outline& outline);
  // When the border qualifies: its opacity and colour set, and its scaled width.
  bool BeginBorder(const Object2DRecord* s, double* width);
  void ApplyStringStyle(const StringShapeRecord* s);
  void PlotRotatedString(StringShapeRecord* s, double r, int width);
  void PlotRotatedPixmap(PixmapShapeRecord* p, Drawable* image, RuntimeObject* picture, int left, int top, int w,
                         int h, int sl, int st, int sw, int sh);

  Graphics* mGraphics;
};

// The outline moved sideways by d (outwards for d > 0 with the outline orders
// of the shapes and a positive scale); each vertex is where its edges' offset
// lines meet.
Outline OffsetClosedOutline(const Outline& outline, double d);
// Arc points 0 .. n-2 and the centre: the radii are not shifted.
Outline OffsetArcOutline(const Outline& outline, double d);
// Curve samples 0 .. n-2 and the chord midpoint, which stays.
Outline OffsetOpenOutline(const Outline& outline, double d);
// No edge of the four points has both |dx| and |dy| above the tolerance.
bool IsAxisAligned(const Outline& points, double tolerance);
// The box of (left, top, width, height) rotated about its centre by angle, with a margin.
void RotatedBounds(int* left, int* top, int* width, int* height, double angle);

// Registers the plotter as the drawer of the native contexts' rounded rectangles.
void InstallRoundRectPlotter();
