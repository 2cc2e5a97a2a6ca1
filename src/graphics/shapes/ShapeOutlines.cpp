// The shapes' outline polygons (in the local frame, then mapped to drawing
// coordinates; curves and figures are absolute) and the hit tests of Contains.
#include <algorithm>
#include <cmath>

#include "graphics/shapes/Shapes.h"

namespace {

// Builds the point lists that the plotter fills and borders, and answers whether a point lies in a
// shape. Rectangles, ovals, rounded rectangles and arcs are laid out around the origin and need
// Object2DTransformOutline afterwards, while curve and figure points must not go through it. The
// hit tests work the other way round: the point is brought into the local frame and compared with
// the exact shape, not with its polygon. Arc and curve outlines carry one extra closing point at
// the end, which the plotter's offsetting and border code counts on.
constexpr double kTwoPi = 6.283185307179586;
constexpr double kRotationEpsilon = 1e-5;
constexpr double kSameEnd = 1e-12;
constexpr int kMaxPoints = 1024;
constexpr int kMaxCurveSamples = 512;

// The automatic segment count grows with thick borders.
double BorderFactor(const Object2DRecord* s) { return s->borderWidth >= 2 ? s->borderWidth / 2 : 1; }

// A 100 by 65 oval at scale 1 with a thin border gives 165 * 0.2 = 33 segments; a border of 4
// doubles that to 66.
int AutomaticCount(const RectShapeRecord* r, double size, int least) {
  return std::max(int(std::trunc(size * r->scale * BorderFactor(r) * 0.2)), least);
}

// Corner sizes of a rounded rectangle, kept below its sides.
struct Corners {
  double cw, ch, rx, ry;
};
Corners CornersOf(const RoundRectShapeRecord* r) {
  Corners c;
  // Staying 0.01 below the side leaves a short straight piece: a corner width of 50 on a width of
  // 40 becomes 39.99.
  c.cw = std::min(r->cornerWidth, r->width - 0.01);
  c.ch = std::min(r->cornerHeight, r->height - 0.01);
  c.rx = c.cw / 2, c.ry = c.ch / 2;
  return c;
}

Point2D Local(RuntimeObject* o, double x, double y) {
  Point2D p{x, y};
  Object2DToLocal(o, &p);
  return p;
}

// Both comparisons are strict, so points on the edge are outside and a shape of zero width or
// height contains nothing.
bool InRect(const RectShapeRecord* r, const Point2D& p) {
  return -r->width / 2 < p.x && p.x < r->width / 2 && -r->height / 2 < p.y && p.y < r->height / 2;
}

bool InOval(const RectShapeRecord* r, const Point2D& p) {
  // Stretching y by width / height turns the oval into a circle of radius width / 2. For 100 by
  // 50, the point (40, 20) becomes (40, 40), and 3200 is not below 2500, so it is outside.
  const double ly = p.y * r->width / r->height;
  return InRect(r, p) && p.x * p.x + ly * ly < (r->width / 2) * (r->width / 2);
}

bool InArc(const ArcShapeRecord* a, const Point2D& p) {
  if (!InOval(a, p)) return false;
  // The angle is taken after the same stretch, so it matches the parameter ArcOutline steps
  // through, not the angle seen on screen.
  double angle = std::atan2(p.y * a->width / a->height, p.x);
  if (angle < 0) angle += kTwoPi;
  // The distance from the start is brought into the direction of the sweep by at most one turn,
  // which suffices for start angles from 0 to one turn. With start 4.71 and sweep 3.14, a point at
  // 0.2 gives -4.51, then 1.77, and is inside.
  double d = angle - a->startAngle;
  if (a->arcAngle < 0) {
    if (d > 0) d -= kTwoPi;
    return d > a->arcAngle;
  }
  if (d < 0) d += kTwoPi;
  return d < a->arcAngle;
}

bool InRoundRect(const RoundRectShapeRecord* r, const Point2D& p) {
  if (r->cornerWidth <= 0 || r->cornerHeight <= 0) return InRect(r, p);
  const double w2 = r->width / 2, h2 = r->height / 2;
  if (p.x >= w2 || p.x <= -w2 || p.y >= h2 || p.y <= -h2) return false;
  const Corners c = CornersOf(r);
  // A point within either straight band needs no corner test. The others are measured from the
  // nearest corner's centre: for 100 by 60 with 20 by 10 corners, (47, 27) gives ex 7 and ey 2 * 2
  // = 4, and 65 is below 100, so it is inside.
  if ((c.rx - w2 < p.x && p.x < w2 - c.rx) || (c.ry - h2 < p.y && p.y < h2 - c.ry)) return true;
  const double ex = p.x < 0 ? p.x + (w2 - c.rx) : p.x - (w2 - c.rx);
  const double ey = (p.y < 0 ? p.y + (h2 - c.ry) : p.y - (h2 - c.ry)) * c.cw / c.ch;
  return ex * ex + ey * ey < (c.cw / 2) * (c.cw / 2);
}

// Every order but 1 is evaluated as a cubic, so callers must deal with straight lines before
// coming here.
Point2D CurvePoint(const CurveShapeRecord* c, double t) {
  const Point2D p0{c->x, c->y}, p2{c->x2, c->y2};
  return c->order == 1 ? QuadraticBezierPoint(p0, c->control[0], p2, t)
                       : CubicBezierPoint(p0, c->control[0], c->control[1], p2, t);
}

double Squared(const Point2D& a, const Point2D& b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

}  // namespace

Point2D QuadraticBezierPoint(const Point2D& p0, const Point2D& c, const Point2D& p2, double t) {
  // The weights sum to 1, and t = 0 and t = 1 give the end points themselves, so neighbouring
  // curves of a figure join without a gap.
  const double u = 1 - t;
  return {u * u * p0.x + 2 * t * u * c.x + t * t * p2.x, u * u * p0.y + 2 * t * u * c.y + t * t * p2.y};
}

Point2D CubicBezierPoint(const Point2D& p0, const Point2D& c1, const Point2D& c2, const Point2D& p3, double t) {
  const double u = 1 - t, a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
  return {a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y};
}

void RectOutline(RuntimeObject* o, Outline& out) {
  const RectShapeRecord* r = As<RectShapeRecord>(o);
  const double w = r->width / 2, h = r->height / 2;
  // Corners 0 and 2 must stay opposite, since PlotOval builds its rectangle from them. The order
  // follows rising angles, as in the other closed shapes, which makes a positive offset go
  // outwards.
  out = {{w, h}, {-w, h}, {-w, -h}, {w, -h}};
}

void OvalOutline(RuntimeObject* o, Outline& out) {
  const OvalShapeRecord* r = As<OvalShapeRecord>(o);
  int n = r->segments;
  // Fewer than 3 segments cannot enclose an area, so such a count selects the automatic one.
  if (n < 3) n = AutomaticCount(r, std::fabs(r->height) + std::fabs(r->width), 8);
  n = std::min(n, kMaxPoints);
  out.clear();
  double a = 0;
  for (int i = 0; i < n; ++i, a += kTwoPi / n) out.push_back({r->width / 2 * std::cos(a), r->height / 2 * std::sin(a)});
}

void RoundRectOutline(RuntimeObject* o, Outline& out) {
  const RoundRectShapeRecord* r = As<RoundRectShapeRecord>(o);
  if (r->cornerWidth <= 0 || r->cornerHeight <= 0) return RectOutline(o, out);
  const Corners c = CornersOf(r);
  int n = r->segments;
  if (n < 4) n = AutomaticCount(r, c.cw + c.ch, 4);
  n = std::min(n, kMaxPoints);
  // Segments are rounded up to whole corners: 10 asked for gives q = 3, and each corner gets 4
  // points, 16 in all.
  const int q = (n + 3) / 4;
  const double step = kTwoPi / (4 * q);
  const double cx = (r->width - c.cw) / 2, cy = (r->height - c.ch) / 2;
  const double signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  out.clear();
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i <= q; ++i) {
      // A corner's last angle equals the next corner's first, but the centres differ, so the step
      // between them draws the straight side.
      const double a = (j * q + i) * step;
      out.push_back({signs[j][0] * cx + c.rx * std::cos(a), signs[j][1] * cy + c.ry * std::sin(a)});
    }
}

void ArcOutline(RuntimeObject* o, Outline& out) {
  const ArcShapeRecord* r = As<ArcShapeRecord>(o);
  const double sweep = std::fmod(r->arcAngle, kTwoPi);
  // The segment count stands for a full turn, so 42 segments on a quarter arc give 10. A share
  // below 1 takes the automatic count.
  int n = int(std::trunc(r->segments * sweep / kTwoPi));
  if (n < 1) n = AutomaticCount(r, std::fabs(r->height) + std::fabs(r->width), 8);
  n = std::min(n, kMaxPoints);
  out.clear();
  double a = r->startAngle;
  for (int i = 0; i <= n; ++i, a += sweep / n) out.push_back({r->width / 2 * std::cos(a), r->height / 2 * std::sin(a)});
  // The centre closes the slice and has to come last, where OffsetArcOutline looks for it.
  out.push_back({0, 0});
}

void CurveOutline(RuntimeObject* o, Outline& out) {
  const CurveShapeRecord* c = As<CurveShapeRecord>(o);
  const Point2D p0{c->x, c->y}, p2{c->x2, c->y2}, mid{(c->x + c->x2) / 2, (c->y + c->y2) / 2};
  out.clear();
  if (c->order < 1) {
    out = {p0, p2, mid};
    return;
  }
  int n = c->segments;
  if (n < 3) {
    // The length estimate is the root of the summed squares of the chord and the control arms; a
    // quadratic counts its one arm twice. A chord of 300 and an arm of 200 give 412, so 41 samples
    // at scale 1.
    const double l2 = Squared(p2, p0) + Squared(c->control[0], p0) +
                      (c->order > 1 ? Squared(c->control[1], p2) : Squared(c->control[0], p0));
    n = std::max(int(std::trunc(std::sqrt(l2) * c->scale * 0.1)), 3);
  }
  n = std::min(n, kMaxCurveSamples);
  for (int i = 0; i <= n; ++i) out.push_back(CurvePoint(c, double(i) / n));
  // The midpoint lies on the closing chord and leaves the filled area unchanged; it only fills the
  // extra last place.
  out.push_back(mid);
}

void FigureOutline(RuntimeObject* o, Outline& out) {
  const std::vector<RuntimeObject*>& items = GroupItems(o);
  int curves = 0;
  for (RuntimeObject* item : items)
    if (item && AsShape(item)->tag == kTagCurve && As<CurveShapeRecord>(item)->order > 0) ++curves;
  // The curved pieces share the 1024 points: ten of them get at most 102 each, and none goes below
  // 2. A piece whose own count is out of range uses the whole share.
  const int limit = curves ? std::max(kMaxPoints / curves, 2) : 2;
  out.clear();
  out.reserve(64);
  bool first = true;
  Point2D end{0, 0};
  for (RuntimeObject* item : items) {
    if (!item || AsShape(item)->tag != kTagCurve) continue;
    const CurveShapeRecord* c = As<CurveShapeRecord>(item);
    // A start point is added only where the piece does not continue from the previous end, so two
    // joined lines give three points. A gap becomes a straight connection.
    if (first || std::fabs(c->x - end.x) >= kSameEnd || std::fabs(c->y - end.y) >= kSameEnd)
      out.push_back({c->x, c->y});
    if (c->order <= 0) {
      out.push_back({c->x2, c->y2});
    } else {
      int n = c->segments;
      if (n < 2 || n > limit) n = limit;
      for (int k = 1; k <= n; ++k) out.push_back(CurvePoint(c, double(k) / n));
    }
    end = {c->x2, c->y2};
    first = false;
  }
  // The polygon closes itself. A repeated first point would make an edge of length zero, which has
  // no direction to be offset in.
  if (out.size() >= 2 && std::fabs(out.front().x - end.x) < kSameEnd && std::fabs(out.front().y - end.y) < kSameEnd)
    out.pop_back();
}

void Object2DTransformOutline(RuntimeObject* o, Outline& out) {
  const Object2DRecord* s = AsShape(o);
  const bool rotate = std::fabs(s->rotation) > kRotationEpsilon;
  const double c = std::cos(s->rotation), n = std::sin(s->rotation);
  for (Point2D& p : out) {
    // Rotation comes before the shift so that the shape turns about its own origin. With a quarter
    // turn, scale 2 and position (100, 50), the point (10, 0) becomes (0, 10) and then (100, 70).
    if (rotate) p = {p.x * c - p.y * n, p.x * n + p.y * c};
    p = {p.x * s->scale + s->x, p.y * s->scale + s->y};
  }
}

namespace {

__attribute__((noinline)) int32_t Contains(RuntimeObject* o, double x, double y) {
  if (!o) return 0;
  const Point2D p = Local(o, x, y);
  switch (AsShape(o)->tag) {
    case kTagOval: return InOval(As<RectShapeRecord>(o), p);
    case kTagArc: return InArc(As<ArcShapeRecord>(o), p);
    case kTagRoundRect: return InRoundRect(As<RoundRectShapeRecord>(o), p);
    // The default reads the object as a RectShapeRecord, so a shape kind with another layout or
    // form needs its own case.
    default: return InRect(As<RectShapeRecord>(o), p);
  }
}

}  // namespace

extern "C" int32_t RectShapeContains(RuntimeObject* o, double x, double y) { return Contains(o, x, y); }
