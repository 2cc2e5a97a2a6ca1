// The shapes' construction and destruction, the setters and the geometry they
// keep: moving, scaling and rotating (groups and curves carry their items and
// points along), the local frame and the control points of curves.
#include <cmath>

#include "graphics/drawables/Drawable.h"
#include "graphics/pictures/Picture.h"
#include "graphics/shapes/ShapeFields.h"
#include "graphics/shapes/Shapes.h"
#include "runtime/exceptions/RuntimeExceptions.h"

namespace {

// Sets up and releases the shape records and keeps their geometry consistent when a property
// changes. A record's tag decides how a change is carried out: most shapes just store the new
// value, while groups, figures and curves also carry along their items or points, which are held
// in the same coordinates as the shape itself. Setters receive a field's byte offset and pass
// position, rotation and scale on to the Object2D functions, which call themselves for nested
// items. Object2DToLocal goes the other way, taking a point into a shape's own frame.
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
// In radians; a smaller rotation counts as none in Object2DToLocal, which saves the sine and
// cosine.
constexpr double kRotationEpsilon = 1e-5;

// Turns p by d radians around another point: (1, 0) about the origin by half pi gives (0, 1).
Point2D Rotated(const Point2D& p, const Point2D& about, double d) {
  const double c = std::cos(d), s = std::sin(d), x = p.x - about.x, y = p.y - about.y;
  return {about.x + c * x - s * y, about.y + s * x + c * y};
}

// The points of a curve that move with it, after its start.
template <typename F>
void ForCurvePoints(CurveShapeRecord* c, F f) {
  // The end is stored as two doubles, not as a Point2D, so it is copied out, changed and written
  // back. The start is left to the caller, which still needs its old value while the points
  // change.
  Point2D end{c->x2, c->y2};
  f(end);
  c->x2 = end.x, c->y2 = end.y;
  f(c->control[0]);
  f(c->control[1]);
}

void SetText(stringStorage** field, const char* text) {
  // The old string's reference is given up before the field is overwritten, while the pointer is
  // still known.
  stringStorage::RemoveReference(*field);
  *field = string(text).ExtractStringStorage();
}

// Each case sets only what its own class adds or wants different, so a subclass relies on its base
// constructors having run first. The tag is overwritten on every call, and the last call decides
// how the shape behaves.
__attribute__((noinline)) void Initialize(RuntimeObject* o, uint32_t tag) {
  if (!o) return;
  Object2DRecord* s = AsShape(o);
  s->tag = tag;
  switch (tag) {
    case kTagObject2D:
      s->fillColor = s->borderColor = 0;
      s->x = s->y = s->rotation = 0;
      s->scale = 1.0, s->fill = 1.0, s->border = 0.0, s->borderWidth = 1.0;
      break;
    case kTagRect: As<RectShapeRecord>(o)->width = As<RectShapeRecord>(o)->height = 100; break;
    case kTagRoundRect: {
      RoundRectShapeRecord* r = As<RoundRectShapeRecord>(o);
      r->cornerWidth = r->cornerHeight = 0, r->segments = 0;
      break;
    }
    case kTagOval: As<OvalShapeRecord>(o)->segments = 0; break;
    // An arc starts as a quarter turn.
    case kTagArc: As<ArcShapeRecord>(o)->startAngle = 0, As<ArcShapeRecord>(o)->arcAngle = kHalfPi; break;
    case kTagPixmap: {
      PixmapShapeRecord* p = As<PixmapShapeRecord>(o);
      // Replaces the 100 by 100 of a plain rectangle: a pixmap has no size until it gets an image.
      p->width = p->height = 0;
      p->sourceLeft = p->sourceTop = p->sourceWidth = p->sourceHeight = 0;
      break;
    }
    case kTagString: {
      StringShapeRecord* t = As<StringShapeRecord>(o);
      t->textSize = 12;
      SetText(&t->text, "-");
      SetText(&t->textFont, "System");
      t->bold = t->italic = t->underline = 0;
      break;
    }
    case kTagCurve: {
      CurveShapeRecord* c = As<CurveShapeRecord>(o);
      c->x2 = c->y2 = 100;
      c->control[0] = c->control[1] = Point2D{0, 0};
      c->order = c->segments = 0;
      // The reverse of the Object2D defaults, since a curve shows by its line: Fill reads as 0 and
      // Border as 100.
      c->fill = 0, c->border = 1.0;
      break;
    }
    case kTagGroup:
    case kTagFigure:
      // A list that already exists is kept, so running this again does not lose its items.
      if (!As<Group2DRecord>(o)->items) As<Group2DRecord>(o)->items = new std::vector<RuntimeObject*>();
      break;
  }
}

__attribute__((noinline)) void DestroyGroup(RuntimeObject* o) {
  Group2DRecord* g = As<Group2DRecord>(o);
  std::vector<RuntimeObject*>* items = g->items;
  // The list is detached before any item is unlocked, so code run by an item's destruction cannot
  // reach it through the group.
  g->items = nullptr;
  if (!items) return;
  for (RuntimeObject* item : *items)
    if (item) RuntimeUnlockObject(item);
  delete items;
}

__attribute__((noinline)) void DestroyPixmap(RuntimeObject* o) {
  PixmapShapeRecord* p = As<PixmapShapeRecord>(o);
  if (RuntimeObject* image = p->image) {
    p->image = nullptr;
    RuntimeUnlockObject(image);
  }
}

// The whole picture becomes the shape's source and size.
__attribute__((noinline)) void TakeImage(RuntimeObject* o, RuntimeObject* image) {
  if (!o) return;
  PixmapShapeRecord* p = As<PixmapShapeRecord>(o);
  Drawable* drawable = PictureDrawable(image);
  // An image without a drawable gives the shape no size, and no reference is taken.
  if (!drawable) {
    p->width = p->height = 0;
    return;
  }
  // The new image is locked before the old one is released. If both are the same object, the other
  // order could destroy it in between.
  RuntimeLockObject(image);
  DestroyPixmap(o);
  p->image = image;
  int width = 0, height = 0;
  drawable->GetSize(width, height);
  // A 640 by 480 picture gives both the shape and its source area 640 by 480, so it starts
  // unscaled.
  p->width = p->sourceWidth = width;
  p->height = p->sourceHeight = height;
}

__attribute__((noinline)) void DestroyString(RuntimeObject* o) {
  StringShapeRecord* t = As<StringShapeRecord>(o);
  stringStorage::RemoveReference(t->text);
  stringStorage::RemoveReference(t->textFont);
  // Cleared so that the record no longer points at strings it has released.
  t->text = t->textFont = nullptr;
}

// The offset counts bytes from the start of the object, as ShapeField gives it. Callers check for
// nil and must pass the offset of a double.
double& DoubleAt(RuntimeObject* o, int32_t field) {
  return *reinterpret_cast<double*>(reinterpret_cast<char*>(o) + field);
}

__attribute__((noinline)) void SetDouble(RuntimeObject* o, int32_t field, double value) {
  if (!o) return;
  Object2DRecord* s = AsShape(o);
  // Changing one coordinate passes the other unchanged, so a group or curve moves along one axis
  // only. Writing the field directly would leave its items or points behind.
  if (field == ShapeField(&Object2DRecord::x)) Object2DMoveTo(o, value, s->y);
  else if (field == ShapeField(&Object2DRecord::y)) Object2DMoveTo(o, s->x, value);
  else if (field == ShapeField(&Object2DRecord::rotation)) Object2DRotateTo(o, value);
  else if (field == ShapeField(&Object2DRecord::scale)) Object2DScaleTo(o, value);
  else DoubleAt(o, field) = value;
}

__attribute__((noinline)) double GetPercent(RuntimeObject* o, int32_t field) { return o ? DoubleAt(o, field) * 100 : 0; }
__attribute__((noinline)) void SetPercent(RuntimeObject* o, int32_t field, double value) {
  // 25 is stored as 0.25. The value is not limited, so 150 becomes 1.5.
  if (o) DoubleAt(o, field) = value * 0.01;
}
__attribute__((noinline)) void SetStartAngle(RuntimeObject* o, int32_t field, double value) {
  if (!o) return;
  // fmod keeps the sign of its first argument, so negative angles need one more turn: minus half
  // pi becomes one and a half pi, while two and a half pi becomes half pi.
  double a = std::fmod(value, kTwoPi);
  if (a < 0) a += kTwoPi;
  DoubleAt(o, field) = a;
}

__attribute__((noinline)) void SetOrder(RuntimeObject* o, int32_t field, int32_t value) {
  if (!o) return;
  // As an unsigned number -1 becomes 4294967295, so one comparison rejects both negative orders
  // and those above 2.
  if (uint32_t(value) > 2) {
    RaiseOutOfBoundsException();
    return;
  }
  *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(o) + field) = value;
}

// Control point index's coordinate, or nil after raising for a bad index.
double* ControlCoordinate(RuntimeObject* o, int32_t index, bool y) {
  if (!o) return nullptr;
  // The same unsigned test leaves just 0 and 1, the two control points.
  if (uint32_t(index) > 1) {
    RaiseOutOfBoundsException();
    return nullptr;
  }
  Point2D& p = As<CurveShapeRecord>(o)->control[index];
  return y ? &p.y : &p.x;
}

__attribute__((noinline)) double GetControl(RuntimeObject* o, int32_t index, bool y) {
  double* c = ControlCoordinate(o, index, y);
  // A nil object or a bad index reads as 0; for the bad index the exception has been raised
  // already.
  return c ? *c : 0;
}
__attribute__((noinline)) void SetControl(RuntimeObject* o, int32_t index, bool y, double value) {
  if (double* c = ControlCoordinate(o, index, y)) *c = value;
}

}  // namespace

void Object2DMoveTo(RuntimeObject* o, double x, double y) {
  if (!o) return;
  Object2DRecord* s = AsShape(o);
  // Items are shifted by the same distance as their group: with the group going from 10 to 15, an
  // item at 12 goes to 17. An item that is itself a group passes the shift on.
  if (IsGroupTag(s->tag)) {
    for (RuntimeObject* item : GroupItems(o))
      if (item) Object2DMoveTo(item, x - s->x + AsShape(item)->x, y - s->y + AsShape(item)->y);
  } else if (s->tag == kTagCurve) {
    const double dx = x - s->x, dy = y - s->y;
    ForCurvePoints(As<CurveShapeRecord>(o), [dx, dy](Point2D& p) { p.x += dx, p.y += dy; });
  }
  // Stored last, because the distances above are measured from the old position.
  s->x = x, s->y = y;
}

void Object2DScaleTo(RuntimeObject* o, double scale) {
  if (!o) return;
  Object2DRecord* s = AsShape(o);
  if (IsGroupTag(s->tag) || s->tag == kTagCurve) {
    // Written this way the test also rejects NaN. A group or curve scaled to 0 would collapse onto
    // one point, and the next change would divide by that 0. Other shapes do not divide here and
    // take any value.
    if (!(scale > 0)) return;
    // Scaling is relative to the present scale: going from 2 to 3 gives 1.5. An item at 14 in a
    // group at 10 then moves to 16, and its own scale of 1 becomes 1.5.
    const double f = scale / s->scale;
    if (s->tag == kTagCurve) {
      const Point2D c{s->x, s->y};
      ForCurvePoints(As<CurveShapeRecord>(o), [c, f](Point2D& p) { p = {c.x + (p.x - c.x) * f, c.y + (p.y - c.y) * f}; });
    } else {
      for (RuntimeObject* item : GroupItems(o)) {
        if (!item) continue;
        Object2DRecord* i = AsShape(item);
        // The item moves first, so a nested group or curve is then scaled around its new position.
        Object2DMoveTo(item, s->x + (i->x - s->x) * f, s->y + (i->y - s->y) * f);
        Object2DScaleTo(item, i->scale * f);
      }
    }
  }
  s->scale = scale;
}

void Object2DRotateTo(RuntimeObject* o, double r) {
  if (!o) return;
  Object2DRecord* s = AsShape(o);
  // Only the difference is applied, since items and points already contain the present rotation.
  const double d = r - s->rotation;
  const Point2D c{s->x, s->y};
  if (IsGroupTag(s->tag)) {
    for (RuntimeObject* item : GroupItems(o)) {
      if (!item) continue;
      Object2DRecord* i = AsShape(item);
      Point2D p = Rotated(Point2D{i->x, i->y}, c, d);
      // The item first travels around the group's centre and then turns in place by the same
      // angle. In a group at the origin turned by half pi, an item at (10, 0) ends at (0, 10) with
      // half pi added to its rotation.
      Object2DMoveTo(item, p.x, p.y);
      Object2DRotateTo(item, i->rotation + d);
    }
  } else if (s->tag == kTagCurve) {
    ForCurvePoints(As<CurveShapeRecord>(o), [c, d](Point2D& p) { p = Rotated(p, c, d); });
  }
  s->rotation = r;
}

void Object2DToLocal(RuntimeObject* o, Point2D* p) {
  if (!o || !p) return;
  const Object2DRecord* s = AsShape(o);
  // Position, rotation and scale are undone in that order. For an unrotated shape at (10, 10) with
  // scale 2, the point (14, 16) becomes (4, 6) and then (2, 3).
  double x = p->x - s->x, y = p->y - s->y;
  if (std::fabs(s->rotation) > kRotationEpsilon) {
    // The negative angle turns the point back against the shape's rotation.
    const double c = std::cos(-s->rotation), n = std::sin(-s->rotation);
    const double rx = x * c - y * n, ry = y * c + x * n;
    x = rx, y = ry;
  }
  p->x = x * (1 / s->scale), p->y = y * (1 / s->scale);
}

extern "C" {

void Object2DConstructor(RuntimeObject* o) { Initialize(o, kTagObject2D); }
void RectShapeConstructor(RuntimeObject* o) { Initialize(o, kTagRect); }
void RoundRectShapeConstructor(RuntimeObject* o) { Initialize(o, kTagRoundRect); }
void OvalShapeConstructor(RuntimeObject* o) { Initialize(o, kTagOval); }
void ArcShapeConstructor(RuntimeObject* o) { Initialize(o, kTagArc); }
void PixmapShapeConstructor(RuntimeObject* o) { Initialize(o, kTagPixmap); }
// Sets no tag and no source origin, so it depends on PixmapShapeConstructor having run on the
// object.
void PixmapShapeImageCtor(RuntimeObject* o, RuntimeObject* image) { TakeImage(o, image); }
void PixmapShapeDestructor(RuntimeObject* o) { DestroyPixmap(o); }
void StringShapeConstructor(RuntimeObject* o) { Initialize(o, kTagString); }
void StringShapeDestructor(RuntimeObject* o) { DestroyString(o); }
void CurveShapeConstructor(RuntimeObject* o) { Initialize(o, kTagCurve); }
void Group2DConstructor(RuntimeObject* o) { Initialize(o, kTagGroup); }
void Group2DDestructor(RuntimeObject* o) { DestroyGroup(o); }
void FigureShapeConstructor(RuntimeObject* o) { Initialize(o, kTagFigure); }
// A figure keeps its curves in the same list as a group, so the same release serves both.
void FigureShapeDestructor(RuntimeObject* o) { DestroyGroup(o); }

void Object2DDoubleSetter(RuntimeObject* o, int32_t field, double value) { SetDouble(o, field, value); }
double doublePercentGetter(RuntimeObject* o, int32_t field) { return GetPercent(o, field); }
void doublePercentSetter(RuntimeObject* o, int32_t field, double value) { SetPercent(o, field, value); }
void ArcStartAngleSetter(RuntimeObject* o, int32_t field, double value) { SetStartAngle(o, field, value); }
void CurveOrderSetter(RuntimeObject* o, int32_t field, int32_t value) { SetOrder(o, field, value); }
// The last flag chooses the coordinate: false for x, true for y.
double CurveGetControlX(RuntimeObject* o, int32_t index) { return GetControl(o, index, false); }
double CurveGetControlY(RuntimeObject* o, int32_t index) { return GetControl(o, index, true); }
void CurveSetControlX(RuntimeObject* o, int32_t index, double value) { SetControl(o, index, false, value); }
void CurveSetControlY(RuntimeObject* o, int32_t index, double value) { SetControl(o, index, true, value); }

}  // extern "C"
