// The vector shape classes: their records (fields the runtime reads directly),
// type tags, the geometry their setters keep, the hit tests and the outline
// polygons the shape plotter draws. Every operation dispatches on the record's
// tag, the tag of its most derived class. Coordinates are doubles in drawing
// coordinates, y downwards; a closed shape is centred on its X, Y.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

class ObjectDefinition;

enum ShapeTag : uint32_t {
  kTagObject2D = 0x6F623244,  // 'ob2D'
  kTagRect = 0x72656374,      // 'rect'
  kTagRoundRect = 0x726F756E,  // 'roun'
  kTagOval = 0x6F76616C,      // 'oval'
  kTagArc = 0x61726320,       // 'arc '
  kTagPixmap = 0x70697820,    // 'pix '
  kTagString = 0x7374726E,    // 'strn'
  kTagCurve = 0x63757276,     // 'curv'
  kTagGroup = 0x67727570,     // 'grup'
  kTagFigure = 0x66696772,    // 'figr'
};

struct Point2D {
  double x, y;
};
using Outline = std::vector<Point2D>;

struct Object2DRecord {
  RuntimeObject header;
  int32_t mImp;
  uint32_t tag;
  uint32_t fillColor, borderColor;  // 0x00RRGGBB
  double x, y, rotation, scale;
  double fill, border;  // fractions 0..1; the properties show percent
  double borderWidth;
};
struct RectShapeRecord : Object2DRecord {
  double width, height;
};
struct RoundRectShapeRecord : RectShapeRecord {
  double cornerWidth, cornerHeight;
  int32_t segments;
};
struct OvalShapeRecord : RectShapeRecord {
  int32_t segments;
};
struct ArcShapeRecord : OvalShapeRecord {
  double startAngle;  // in [0, 2 pi)
  double arcAngle;
};
struct PixmapShapeRecord : RectShapeRecord {
  RuntimeObject* image;  // one reference
  int32_t sourceLeft, sourceTop, sourceWidth, sourceHeight;
};
struct StringShapeRecord : Object2DRecord {
  double textSize;
  stringStorage* text;
  stringStorage* textFont;
  uint8_t bold, italic, underline;
};
// All points absolute: (X, Y) the start, (X2, Y2) the end.
struct CurveShapeRecord : Object2DRecord {
  double x2, y2;
  Point2D control[2];
  int32_t order, segments;
};
// Group2D and FigureShape: the items, one reference each, in absolute positions.
struct Group2DRecord : Object2DRecord {
  std::vector<RuntimeObject*>* items;
};

inline Object2DRecord* AsShape(RuntimeObject* o) { return reinterpret_cast<Object2DRecord*>(o); }
template <typename R>
R* As(RuntimeObject* o) {
  return reinterpret_cast<R*>(o);
}
inline bool IsGroupTag(uint32_t tag) { return tag == kTagGroup || tag == kTagFigure; }
// The items of a group or figure (empty for any other shape).
const std::vector<RuntimeObject*>& GroupItems(RuntimeObject* o);
// The group holds item, directly or in a nested group.
bool GroupContains(RuntimeObject* group, RuntimeObject* item);

ObjectDefinition* GetObject2DDefinition();
ObjectDefinition* GetRectShapeDefinition();
ObjectDefinition* GetRoundRectShapeDefinition();
ObjectDefinition* GetOvalShapeDefinition();
ObjectDefinition* GetArcShapeDefinition();
ObjectDefinition* GetPixmapShapeDefinition();
ObjectDefinition* GetStringShapeDefinition();
ObjectDefinition* GetCurveShapeDefinition();
ObjectDefinition* GetGroup2DDefinition();
ObjectDefinition* GetFigureShapeDefinition();
// Registers the ten classes.
void RegisterShapeClasses();

// The setter geometry.
void Object2DMoveTo(RuntimeObject* shape, double x, double y);
void Object2DScaleTo(RuntimeObject* shape, double s);
void Object2DRotateTo(RuntimeObject* shape, double r);
// The point in the shape's local frame (centre at the origin, unrotated, unscaled).
void Object2DToLocal(RuntimeObject* shape, Point2D* point);

// Outlines: local ones are mapped by Object2DTransformOutline; curves and
// figures are absolute already.
void RectOutline(RuntimeObject* shape, Outline& out);
void RoundRectOutline(RuntimeObject* shape, Outline& out);
void OvalOutline(RuntimeObject* shape, Outline& out);
void ArcOutline(RuntimeObject* shape, Outline& out);
void CurveOutline(RuntimeObject* shape, Outline& out);
void FigureOutline(RuntimeObject* shape, Outline& out);
void Object2DTransformOutline(RuntimeObject* shape, Outline& out);
Point2D QuadraticBezierPoint(const Point2D& p0, const Point2D& c, const Point2D& p2, double t);
Point2D CubicBezierPoint(const Point2D& p0, const Point2D& c1, const Point2D& c2, const Point2D& p3, double t);

extern "C" {
void Object2DConstructor(RuntimeObject* o);
void RectShapeConstructor(RuntimeObject* o);
void RoundRectShapeConstructor(RuntimeObject* o);
void OvalShapeConstructor(RuntimeObject* o);
void ArcShapeConstructor(RuntimeObject* o);
void PixmapShapeConstructor(RuntimeObject* o);
void PixmapShapeImageCtor(RuntimeObject* o, RuntimeObject* image);
void PixmapShapeDestructor(RuntimeObject* o);
void StringShapeConstructor(RuntimeObject* o);
void StringShapeDestructor(RuntimeObject* o);
void CurveShapeConstructor(RuntimeObject* o);
void Group2DConstructor(RuntimeObject* o);
void Group2DDestructor(RuntimeObject* o);
void FigureShapeConstructor(RuntimeObject* o);
void FigureShapeDestructor(RuntimeObject* o);

void Object2DDoubleSetter(RuntimeObject* o, int32_t field, double value);
double doublePercentGetter(RuntimeObject* o, int32_t field);
void doublePercentSetter(RuntimeObject* o, int32_t field, double value);
void ArcStartAngleSetter(RuntimeObject* o, int32_t field, double value);
int32_t RectShapeContains(RuntimeObject* o, double x, double y);
void CurveOrderSetter(RuntimeObject* o, int32_t field, int32_t value);
double CurveGetControlX(RuntimeObject* o, int32_t index);
double CurveGetControlY(RuntimeObject* o, int32_t index);
void CurveSetControlX(RuntimeObject* o, int32_t index, double value);
void CurveSetControlY(RuntimeObject* o, int32_t index, double value);

int32_t Group2DCount(RuntimeObject* group, int32_t parameter);
void Group2DAppend(RuntimeObject* group, RuntimeObject* item);
void Group2DInsert(RuntimeObject* group, int32_t index, RuntimeObject* item);
RuntimeObject* Group2DGetItem(RuntimeObject* group, int32_t index);
void Group2DSetItem(RuntimeObject* group, int32_t index, RuntimeObject* item);
void Group2DRemoveByObject(RuntimeObject* group, RuntimeObject* item);
void Group2DRemoveByIndex(RuntimeObject* group, int32_t index);
void FigureShapeAddLine(RuntimeObject* figure, float x1, float y1, float x2, float y2);
void FigureShapeAddQuad(RuntimeObject* figure, float x1, float y1, float x2, float y2, float cx1, float cy1);
void FigureShapeAddCubic(RuntimeObject* figure, float x1, float y1, float x2, float y2, float cx1, float cy1,
                         float cx2, float cy2);
}
