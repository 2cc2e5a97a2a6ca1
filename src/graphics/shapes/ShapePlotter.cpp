// The shape plotter's dispatch, its polygons, outlines, ovals and paths, the
// offsetting of border bands, and the drawers that use it: DrawObject of the
// Graphics class and the native contexts' rounded rectangles.
#include "graphics/shapes/ShapePlotter.h"

#include <algorithm>
#include <cmath>

#include "graphics/context/GraphicsSavers.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/language/GraphicsRoad.h"
#include "graphics/panes/Pane.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/objects/ObjectDefinition.h"

namespace {

// Draws shapes as polygons and pen lines. Plot saves the graphics state, picks a routine by tag
// and restores the state; each routine fills first and puts the border on top. A border of 1.5 or
// more becomes a filled band between two offset copies of the outline, a thinner one is traced
// with the pen. The pen and oval calls add the owner pane's position themselves, while polygon
// points are passed on without it. Graphics drawing calls and rounded rectangles from the contexts
// end in the same Plot.
constexpr char kSource[] = "../Common/Graphics2D/ShapePlotter";
constexpr double kParallel = 1e-10;

// Adds a half and cuts, so 2.5 and 2.7 both give 3, where Truncated gives 2.
int Rounded(double v) { return int(std::trunc(v + 0.5)); }
int Truncated(double v) { return int(std::trunc(v)); }

struct Edge {
  Point2D a, b;
};

// Moves an edge sideways by d along (dy, -dx). The top edge from (50, 30) to (-50, 30) with d = 2
// ends up at y = 32, away from the centre, so positive is outwards for outlines running in
// RectOutline's order.
Edge Shifted(const Point2D& p, const Point2D& q, double d) {
  const double dx = q.x - p.x, dy = q.y - p.y, length = std::sqrt(dx * dx + dy * dy);
  // An edge without length has no normal; returning it unmoved avoids a division by zero.
  if (length == 0) return {p, q};
  const double nx = dy / length * d, ny = -dx / length * d;
  return {{p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}};
}

// Where the lines of A and B meet; B's start when they are parallel.
Point2D Meet(const Edge& A, const Edge& B) {
  const double det = (B.b.y - B.a.y) * (A.b.x - A.a.x) - (B.b.x - B.a.x) * (A.b.y - A.a.y);
  // On a straight run the shifted edges follow one another, so B's start is already the wanted
  // corner, and the division below is spared a determinant near zero.
  if (std::fabs(det) < kParallel) return B.a;
  const double t = ((A.a.y - B.a.y) * (B.b.x - B.a.x) - (A.a.x - B.a.x) * (B.b.y - B.a.y)) / det;
  return {A.a.x + t * (A.b.x - A.a.x), A.a.y + t * (A.b.y - A.a.y)};
}

void DrawPolygonOf(Graphics* g, const Outline& points, bool rounded) {
  const int32_t n = int32_t(points.size());
  if (n < 1) return;
  RuntimeArray* array = CreateArray(1, kArrayInt32, 2 * n);
  if (!array || !array->storage) {
    if (array) RuntimeUnlockArray(array);
    return;
  }
  int32_t* slots = static_cast<int32_t*>(array->storage);
  for (int32_t k = 0; k < n; ++k) {
    // Coordinates start at slot 1, as x, y pairs: two points fill slots 1 to 4. The last write
    // goes to slot 2 * n, so the size passed to CreateArray must be the highest index.
    slots[2 * k + 1] = rounded ? Rounded(points[size_t(k)].x) : Truncated(points[size_t(k)].x);
    slots[2 * k + 2] = rounded ? Rounded(points[size_t(k)].y) : Truncated(points[size_t(k)].y);
  }
  g->DrawPolygon(array, true);
  RuntimeUnlockArray(array);
}

// Wraps the request in a temporary shape so that it takes the same path as any other one. PlotAt
// adds the centre to the shape's own position, so this relies on new instances starting at (0, 0).
void PlotRoundRect(Graphics* g, const RoundRectPlot& plot) {
  RuntimeObject* o = ObjectDefinition::NewInstance(GetRoundRectShapeDefinition());
  if (!o) return;
  RoundRectShapeRecord* r = As<RoundRectShapeRecord>(o);
  r->width = plot.width, r->height = plot.height;
  r->cornerWidth = plot.cornerWidth, r->cornerHeight = plot.cornerHeight;
  if (plot.filled) {
    r->fill = 1.0, r->border = 0.0, r->fillColor = plot.colour;
  } else {
    r->fill = 0.0, r->border = 1.0, r->borderWidth = plot.borderWidth, r->borderColor = plot.colour;
  }
  ShapePlotter(g).PlotAt(o, plot.centreX, plot.centreY);
  RuntimeUnlockObject(o);
}

__attribute__((noinline)) void DrawObject(RuntimeObject* graphics, RuntimeObject* object, bool at, int32_t dx,
                                          int32_t dy) {
  Graphics* g = graphicsroad::Begin(graphics);
  if (!g) return;
  ShapePlotter plotter(g);
  if (at) plotter.PlotAt(object, dx, dy);
  else plotter.Plot(object, kShapePlotDepth);
}

}  // namespace

Outline OffsetClosedOutline(const Outline& outline, double d) {
  const size_t n = outline.size();
  Outline out(n);
  if (n < 2) return outline;
  // Starting with the edge from the last point to the first gives corner 0 its incoming edge. Each
  // corner then lies where its two shifted edges meet: (50, 30) of a 100 by 60 rectangle moves to
  // (52, 32) for d = 2. The result keeps the input's count and order, which lets PlotPolygon pair
  // inner and outer points.
  Edge previous = Shifted(outline[n - 1], outline[0], d);
  for (size_t i = 0; i < n; ++i) {
    const Edge current = Shifted(outline[i], outline[(i + 1) % n], d);
    out[i] = Meet(previous, current);
    previous = current;
  }
  return out;
}

Outline OffsetArcOutline(const Outline& outline, double d) {
  const size_t n = outline.size();
  if (n < 3) return outline;
  const size_t last = n - 2;  // the last arc point; n - 1 is the centre
  Outline out(outline);
  // Both radii stay where they are, so the end points slide along them and the border band
  // finishes flush with the sides of the slice. The centre is copied unchanged.
  Edge previous{outline[n - 1], outline[0]};  // the first radius, unshifted
  for (size_t i = 0; i < last; ++i) {
    const Edge current = Shifted(outline[i], outline[i + 1], d);
    out[i] = Meet(previous, current);
    previous = current;
  }
  out[last] = Meet(previous, Edge{outline[last], outline[n - 1]});
  return out;
}

Outline OffsetOpenOutline(const Outline& outline, double d) {
  const size_t n = outline.size();
  if (n < 3) return outline;
  const size_t last = n - 2;  // the last sample; n - 1 is the chord midpoint
  Outline out(outline);
  if (last == 0) return out;
  Edge previous = Shifted(outline[0], outline[1], d);
  // The ends have no neighbour to meet, so they move straight sideways, giving the band square
  // ends. A line from (0, 0) to (10, 0) with d = 1 becomes (0, -1) to (10, -1), and with d = -1 it
  // lies at y = 1.
  out[0] = previous.a;
  for (size_t i = 1; i < last; ++i) {
    const Edge current = Shifted(outline[i], outline[i + 1], d);
    out[i] = Meet(previous, current);
    previous = current;
  }
  out[last] = previous.b;
  return out;
}

bool IsAxisAligned(const Outline& points, double tolerance) {
  if (points.size() != 4) ReportFailedAssertion(kSource, __LINE__, "points.size() == 4");
  for (size_t i = 0; i < points.size(); ++i) {
    const Point2D& a = points[i];
    const Point2D& b = points[(i + 1) % points.size()];
    // An edge fails only if it moves by more than the tolerance in both directions, so quarter
    // turns count as aligned too.
    if (std::fabs(b.x - a.x) > tolerance && std::fabs(b.y - a.y) > tolerance) return false;
  }
  return true;
}

// Replaces an upright rectangle with one that covers it after turning about its centre, plus a
// small margin for rounding. Left 100, top 100, width 100 and height 60 after a quarter turn
// become 119, 79, 63 and 103. Left and top are held at 0 or more without reducing the size.
void RotatedBounds(int* left, int* top, int* width, int* height, double angle) {
  if (!left || !top || !width || !height) {
    ReportFailedAssertion(kSource, __LINE__, "left and top and width and height");
    return;
  }
  const double w2 = *width / 2.0, h2 = *height / 2.0, c = std::cos(angle), s = std::sin(angle);
  // The corners are relative to the centre, which lies inside the result, so zero is a valid start
  // for all four limits.
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const Point2D& p : {Point2D{-w2, -h2}, Point2D{w2, -h2}, Point2D{w2, h2}, Point2D{-w2, h2}}) {
    const double x = p.x * c - p.y * s, y = p.x * s + p.y * c;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  *left = std::max(0, Truncated(*left + w2 + minX - 1));
  *top = std::max(0, Truncated(*top + h2 + minY - 1));
  *width = Truncated(maxX - minX + 3);
  *height = Truncated(maxY - minY + 3);
}

// Parts less than half opaque are left out unless the auxiliary flag is set; then every fraction
// is drawn, with SetOpacity passing it on.
bool ShapePlotter::Qualifies(double fraction) { return fraction >= 0.5 || mGraphics->AuxiliaryFlag(); }
void ShapePlotter::SetOpacity(double fraction) { mGraphics->SetScale(float(fraction)); }
void ShapePlotter::SetColour(uint32_t rgb) { mGraphics->SetForeColor(RGBFromColor(rgb & 0xFFFFFF)); }

void ShapePlotter::PaneOffset(int* left, int* top) {
  Pane* owner = mGraphics->OwnerPane();
  *left = owner ? owner->Left() : 0;
  *top = owner ? owner->Top() : 0;
}

void ShapePlotter::FillPoints(const Outline& points, bool rounded) { DrawPolygonOf(mGraphics, points, rounded); }

void ShapePlotter::FillOutline(const Object2DRecord* s, const Outline& outline) {
  if (!Qualifies(s->fill)) return;
  SetOpacity(s->fill);
  SetColour(s->fillColor);
  FillPoints(outline, true);
}

// On false the width is not written and colour and opacity stay as they were, so callers must
// return before using it. The width comes back multiplied by the shape's scale.
bool ShapePlotter::BeginBorder(const Object2DRecord* s, double* width) {
  if (!Qualifies(s->border) || !(s->borderWidth > 0)) return false;
  SetOpacity(s->border);
  SetColour(s->borderColor);
  *width = s->scale * s->borderWidth;
  return true;
}

void ShapePlotter::Plot(RuntimeObject* object, int depth) {
  if (!object) return;
  GraphicsStateSaver saver(mGraphics);
  saver.Save();
  mGraphics->SetPenSize(1, 1);
  switch (AsShape(object)->tag) {
    case kTagString: PlotString(object); break;
    case kTagFigure: PlotFigure(object); break;
    case kTagOval: PlotOval(object); break;
    case kTagArc:
    case kTagCurve: PlotPath(object); break;
    case kTagPixmap: PlotPixmap(object); break;
    case kTagRoundRect:
    case kTagRect: PlotOutline(object); break;
    case kTagGroup:
      // The copy keeps the loop valid if the group's list changes during drawing. Each nested
      // group uses up one level of depth, and at zero its items are not drawn.
      if (depth > 0)
        for (RuntimeObject* item : std::vector<RuntimeObject*>(GroupItems(object))) Plot(item, depth - 1);
      break;
    default: break;
  }
  saver.Restore();
}

void ShapePlotter::PlotAt(RuntimeObject* object, int dx, int dy) {
  GraphicsStateSaver saver(mGraphics);
  saver.Save();
  if ((dx == 0 && dy == 0) || !object) {
    Plot(object, kShapePlotDepth);
  } else {
    Object2DRecord* s = AsShape(object);
    // The old position is kept and put back as it was; subtracting dx and dy again could leave a
    // rounding difference in the shape.
    const double x = s->x, y = s->y;
    Object2DMoveTo(object, x + dx, y + dy);
    Plot(object, kShapePlotDepth);
    Object2DMoveTo(object, x, y);
  }
  saver.Restore();
}

void ShapePlotter::PlotOutline(RuntimeObject* shape) {
  if (!shape) {
    ReportFailedAssertion(kSource, __LINE__, "obj");
    return;
  }
  Outline outline;
  switch (AsShape(shape)->tag) {
    case kTagOval: OvalOutline(shape, outline); break;
    case kTagArc: ArcOutline(shape, outline); break;
    case kTagRoundRect: RoundRectOutline(shape, outline); break;
    default: RectOutline(shape, outline); break;
  }
  // These outlines are still around the origin. Figures skip this step because their curves
  // already hold drawing coordinates.
  Object2DTransformOutline(shape, outline);
  PlotPolygon(shape, outline);
}

void ShapePlotter::PlotFigure(RuntimeObject* shape) {
  if (!shape) {
    ReportFailedAssertion(kSource, __LINE__, "obj");
    return;
  }
  Outline outline;
  FigureOutline(shape, outline);
  PlotPolygon(shape, outline);
}

void ShapePlotter::PlotPolygon(RuntimeObject* shape, const Outline& outline) {
  const Object2DRecord* s = AsShape(shape);
  const size_t n = outline.size();
  if (n == 0) return;
  FillOutline(s, outline);
  double w;
  if (!BeginBorder(s, &w)) return;
  if (w >= 1.5) {
    const Outline outer = OffsetClosedOutline(outline, w / 2), inner = OffsetClosedOutline(outline, -w / 2);
    // The band goes round the inner outline, crosses to the outer one and returns along it
    // backwards, so the two loops run in opposite directions and leave the middle open. Both
    // crossings use the same line between points 0, so the seam has no width. A rectangle gives 10
    // points.
    Outline band(inner);
    band.push_back(inner[0]);
    band.push_back(outer[0]);
    for (size_t i = n - 1; i >= 1; --i) band.push_back(outer[i]);
    band.push_back(outer[0]);
    FillPoints(band, false);
    return;
  }
  int left, top;
  PaneOffset(&left, &top);
  // Starting at the last point makes the first LineTo draw the closing edge.
  mGraphics->MoveTo(Rounded(outline[n - 1].x) + left, Rounded(outline[n - 1].y) + top);
  for (const Point2D& p : outline) mGraphics->LineTo(Rounded(p.x) + left, Rounded(p.y) + top);
}

void ShapePlotter::PlotPath(RuntimeObject* shape) {
  const Object2DRecord* s = AsShape(shape);
  Outline outline;
  if (s->tag == kTagArc) {
    ArcOutline(shape, outline);
    Object2DTransformOutline(shape, outline);
  } else if (s->tag == kTagCurve) {
    CurveOutline(shape, outline);
  } else {
    ReportFailedAssertion(kSource, __LINE__, "0");
    return;
  }
  const size_t n = outline.size();
  if (n < 2) return;
  FillOutline(s, outline);
  double w;
  if (!BeginBorder(s, &w)) return;
  if (w >= 1.5) {
    const bool arc = s->tag == kTagArc;
    const Outline outer = arc ? OffsetArcOutline(outline, w / 2) : OffsetOpenOutline(outline, w / 2);
    const Outline inner = arc ? OffsetArcOutline(outline, -w / 2) : OffsetOpenOutline(outline, -w / 2);
    // The extra last point, centre or chord midpoint, is left out of both sides: 4 samples give a
    // band of 8 points. The border therefore follows only the arc or curve, not the radii or the
    // chord.
    Outline band(inner.begin(), inner.end() - 1);
    for (size_t i = n - 1; i-- > 0;) band.push_back(outer[i]);
    FillPoints(band, false);
    return;
  }
  if (!mGraphics->OwnerPane()) {
    ReportFailedAssertion(kSource, __LINE__, "thePane");
    return;
  }
  int left, top;
  PaneOffset(&left, &top);
  mGraphics->MoveTo(Rounded(outline[0].x) + left, Rounded(outline[0].y) + top);
  // Stops before the extra last point for the same reason, which leaves the line open.
  for (size_t i = 1; i + 1 < n; ++i) mGraphics->LineTo(Rounded(outline[i].x) + left, Rounded(outline[i].y) + top);
}

void ShapePlotter::PlotOval(RuntimeObject* shape) {
  const RectShapeRecord* s = As<RectShapeRecord>(shape);
  Outline corners;
  RectOutline(shape, corners);
  Object2DTransformOutline(shape, corners);
  // The tolerance is one percent of the scaled width plus height, 1.6 for 100 by 60. Slight tilts
  // still use the native oval; larger ones are drawn as a polygon.
  if (!IsAxisAligned(corners, (s->height + s->width) * s->scale * 0.01)) return PlotOutline(shape);
  VQ::Rect r;
  // Rotation can swap which of the two opposite corners is left or top, hence the minimum and
  // maximum.
  r.left = int16_t(Truncated(std::min(corners[0].x, corners[2].x)));
  r.right = int16_t(Truncated(std::max(corners[0].x, corners[2].x)));
  r.top = int16_t(Truncated(std::min(corners[0].y, corners[2].y)));
  r.bottom = int16_t(Truncated(std::max(corners[0].y, corners[2].y)));
  int left, top;
  PaneOffset(&left, &top);
  VQ::OffsetRect(&r, int16_t(left), int16_t(top));
  if (Qualifies(s->fill)) {
    SetOpacity(s->fill);
    SetColour(s->fillColor);
    mGraphics->PaintOval(r);
  }
  double w;
  if (!BeginBorder(s, &w)) return;
  int p = Truncated(w);
  // The negative inset grows the rectangle by half the pen, 2 on each side for a pen of 4, so a
  // frame drawn inwards from it straddles the outline. The fill has to come first, while the
  // rectangle still has its own size.
  if (p > 1) VQ::InsetRect(&r, int16_t(-(p / 2)), int16_t(-(p / 2)));
  else p = 1;
  mGraphics->SetPenSize(p, p);
  mGraphics->FrameOval(r);
  mGraphics->PenNormal();
}

// PlotRoundRect is local to this file, so other code reaches it through this registration.
void InstallRoundRectPlotter() { SetRoundRectPlotter(PlotRoundRect); }

extern "C" {

void RuntimeGraphicsDrawObject(RuntimeObject* g, RuntimeObject* object2D) { DrawObject(g, object2D, false, 0, 0); }
// Shifts the object for this one drawing; with both deltas zero PlotAt draws it without moving it.
void RuntimeGraphicsDrawObjectXY(RuntimeObject* g, RuntimeObject* object2D, int32_t deltaX, int32_t deltaY) {
  DrawObject(g, object2D, true, deltaX, deltaY);
}

}  // extern "C"
