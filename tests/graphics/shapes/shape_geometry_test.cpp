// The shape classes without drawing: the setters' geometry (groups carry nested
// items, curves their points), kept angles and percentages, the hit tests on
// and beside their edges, outline sizes, figures, curve orders and the item
// lists, including groups that would contain themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <memory>

#include "graphics/shapes/ShapeFields.h"
#include "graphics/shapes/Shapes.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/RaiseCapture.h"

namespace {

// Builds shapes through their definitions, changes them through the same setters and list
// functions that properties use, and reads the results from the records. Shape handles own one
// reference each, while groups hold further references to their items, so the list tests can check
// reference counts. The geometry tests depend on call order: a position set before an item is
// appended stays the item's own, and a change to the group afterwards is carried down to it. The
// last two tests check the definition tables that connect property and method names to fields,
// accessors and classes.
constexpr double kGeometryPi = 3.14159265358979323846;

// Gives back the handle's reference instead of deleting the object, because a group may still hold
// the shape when the handle goes.
struct Unlocker {
  void operator()(RuntimeObject* o) const { RuntimeUnlockObject(o); }
};
using Shape = std::unique_ptr<RuntimeObject, Unlocker>;

Shape New(ObjectDefinition* (*definition)()) { return Shape(ObjectDefinition::NewInstance(definition())); }

// The setters receive a field as a number made from a record member. The same numbers are compared
// with the definitions' parameters in the property table test.
const int32_t kX = ShapeField(&Object2DRecord::x), kY = ShapeField(&Object2DRecord::y),
              kRotation = ShapeField(&Object2DRecord::rotation), kScale = ShapeField(&Object2DRecord::scale),
              kFill = ShapeField(&Object2DRecord::fill), kBorder = ShapeField(&Object2DRecord::border);

// Goes through the setters rather than writing x and y directly, so a curve's end point moves
// along with its start.
void Place(RuntimeObject* o, double x, double y) {
  Object2DDoubleSetter(o, kX, x);
  Object2DDoubleSetter(o, kY, y);
}

TEST(ShapeGeometry, MovingAGroupMovesEveryItemOfNestedGroups) {
  Shape group = New(GetGroup2DDefinition), inner = New(GetGroup2DDefinition);
  Shape a = New(GetRectShapeDefinition), b = New(GetOvalShapeDefinition), curve = New(GetCurveShapeDefinition);
  Place(a.get(), 10, 20);
  Place(b.get(), 5, 5);
  // The items were placed before this, and appending leaves their coordinates alone.
  Group2DAppend(inner.get(), b.get());
  Group2DAppend(inner.get(), curve.get());
  Group2DAppend(group.get(), a.get());
  Group2DAppend(group.get(), inner.get());
  // The group starts at 0, 0, so these two calls move its contents by 10 and -3. For a, that turns
  // 10, 20 into 20, 17.
  Object2DDoubleSetter(group.get(), kX, 10);
  Object2DDoubleSetter(group.get(), kY, -3);
  EXPECT_EQ(20, AsShape(a.get())->x);
  EXPECT_EQ(17, AsShape(a.get())->y);
  EXPECT_EQ(15, AsShape(b.get())->x);
  EXPECT_EQ(2, AsShape(b.get())->y);
  // The inner group's own position moves as well as its items.
  EXPECT_EQ(10, AsShape(inner.get())->x);
  // A new curve ends at 100, 100, so the same move, passed through two groups, gives 110, 97.
  EXPECT_EQ(110, As<CurveShapeRecord>(curve.get())->x2);
  EXPECT_EQ(97, As<CurveShapeRecord>(curve.get())->y2);
}

TEST(ShapeGeometry, ScalingAGroupScalesDistancesAndItems) {
  Shape group = New(GetGroup2DDefinition), item = New(GetRectShapeDefinition);
  // The group is placed while still empty; placing it after the append would shift the item too.
  Place(group.get(), 100, 100);
  Place(item.get(), 110, 95);
  Group2DAppend(group.get(), item.get());
  Object2DDoubleSetter(group.get(), kScale, 2);
  // Distances from the group's position are doubled: 100 + (110 - 100) x 2 = 120, and 100 + (95 -
  // 100) x 2 = 90.
  EXPECT_EQ(120, AsShape(item.get())->x);
  EXPECT_EQ(90, AsShape(item.get())->y);
  EXPECT_EQ(2, AsShape(item.get())->scale);
  Object2DDoubleSetter(group.get(), kScale, 0);  // ignored for groups
  EXPECT_EQ(2, AsShape(group.get())->scale);
  EXPECT_EQ(120, AsShape(item.get())->x);
}

TEST(ShapeGeometry, RotatingACurveTurnsItsPointsAboutItsStart) {
  Shape curve = New(GetCurveShapeDefinition);
  Place(curve.get(), 10, 10);
  // Control points are set as absolute positions. This one lies at an offset of 10, 0 from the
  // start.
  CurveSetControlX(curve.get(), 0, 20);
  CurveSetControlY(curve.get(), 0, 10);
  const CurveShapeRecord* c = As<CurveShapeRecord>(curve.get());
  EXPECT_EQ(110, c->x2);  // the end moved with the start
  Object2DDoubleSetter(curve.get(), kRotation, kGeometryPi / 2);
  // A quarter turn takes an offset x, y to -y, x. The end's offset 100, 100 becomes -100, 100, and
  // adding the start 10, 10 gives -90, 110. The control's offset 10, 0 becomes 0, 10, so it lands
  // on 10, 20.
  EXPECT_NEAR(-90, c->x2, 1e-9);
  EXPECT_NEAR(110, c->y2, 1e-9);
  EXPECT_NEAR(10, CurveGetControlX(curve.get(), 0), 1e-9);
  EXPECT_NEAR(20, CurveGetControlY(curve.get(), 0), 1e-9);
  EXPECT_EQ(kGeometryPi / 2, c->rotation);
}

TEST(ShapeGeometry, KeptAnglesAndPercentages) {
  Shape arc = New(GetArcShapeDefinition), rect = New(GetRectShapeDefinition), curve = New(GetCurveShapeDefinition);
  const int32_t start = ShapeField(&ArcShapeRecord::startAngle);
  // Start angles are brought into the range from 0 up to, but not including, a full turn: -90
  // degrees is kept as 270, 7 radians as about 0.717, and a full turn as 0.
  const struct {
    double set, read;
  } angles[] = {{-kGeometryPi / 2, 3 * kGeometryPi / 2}, {7, 7 - 2 * kGeometryPi}, {0, 0}, {2 * kGeometryPi, 0}};
  for (const auto& a : angles) {
    ArcStartAngleSetter(arc.get(), start, a.set);
    EXPECT_NEAR(a.read, As<ArcShapeRecord>(arc.get())->startAngle, 1e-12) << a.set;
  }
  doublePercentSetter(rect.get(), kFill, 50);
  EXPECT_EQ(50, doublePercentGetter(rect.get(), kFill));
  // The property speaks in percent, but the record keeps a fraction; code that reads the record
  // directly must not divide by 100 again.
  EXPECT_EQ(0.5, AsShape(rect.get())->fill);
}

TEST(ShapeGeometry, DefaultsOfANewCurveAndRect) {
  Shape rect = New(GetRectShapeDefinition), curve = New(GetCurveShapeDefinition), text = New(GetStringShapeDefinition);
  // A new rectangle is filled without a border, while a new curve has a full border and no fill.
  EXPECT_EQ(100, doublePercentGetter(rect.get(), kFill));
  EXPECT_EQ(0, doublePercentGetter(rect.get(), kBorder));
  EXPECT_EQ(100, As<RectShapeRecord>(rect.get())->width);
  EXPECT_EQ(kTagRect, AsShape(rect.get())->tag);
  EXPECT_EQ(0, doublePercentGetter(curve.get(), kFill));
  EXPECT_EQ(100, doublePercentGetter(curve.get(), kBorder));
  EXPECT_STREQ("-", stringStorage::CString(As<StringShapeRecord>(text.get())->text));
  EXPECT_STREQ("System", stringStorage::CString(As<StringShapeRecord>(text.get())->textFont));
}

TEST(ShapeGeometry, ContainsLeavesEdgesOutside) {
  Shape rect = New(GetRectShapeDefinition), round = New(GetRoundRectShapeDefinition);
  As<RoundRectShapeRecord>(round.get())->cornerWidth = 40;
  As<RoundRectShapeRecord>(round.get())->cornerHeight = 40;
  // The shapes are 100 x 100 and centred on 0, 0, so their edges lie at 50 and -50. A corner width
  // of 40 means a radius of 20 around 30, 30: the point 40, 40 is about 14 from that centre and
  // inside, while 49, 49 is about 27 away and outside.
  const struct {
    RuntimeObject* shape;
    double x, y;
    bool inside;
  } cases[] = {
      {rect.get(), 50, 0, false},    {rect.get(), 49.9, 0, true},  {rect.get(), 0, -50, false},
      {rect.get(), -49.9, 49.9, true}, {round.get(), 49.9, 0, true}, {round.get(), 49, 49, false},
      {round.get(), 40, 40, true},   {round.get(), 50, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.inside, RectShapeContains(c.shape, c.x, c.y) != 0) << c.x << "," << c.y;
  // Rotated and scaled: the local frame is used.
  Object2DDoubleSetter(rect.get(), kRotation, kGeometryPi / 4);
  // Turned by 45 degrees, the square reaches about 70.7 along the axes, so 0, 60 is now inside.
  // The point 45, 45 lies about 63.6 from the centre, straight through a side that is only 50
  // away.
  EXPECT_TRUE(RectShapeContains(rect.get(), 0, 60));
  EXPECT_FALSE(RectShapeContains(rect.get(), 45, 45));
}

TEST(ShapeGeometry, ArcRanges) {
  Shape arc = New(GetArcShapeDefinition);
  ArcStartAngleSetter(arc.get(), ShapeField(&ArcShapeRecord::startAngle), kGeometryPi);
  // The distance 30 is well within the radius of 50, so only the angle decides the answer.
  auto At = [&](double a) { return RectShapeContains(arc.get(), 30 * std::cos(a), 30 * std::sin(a)) != 0; };
  // A positive arc angle runs from the start towards larger angles, here from 180 to 270 degrees.
  // The probes lie 0.05 radians to either side of each end.
  As<ArcShapeRecord>(arc.get())->arcAngle = kGeometryPi / 2;
  EXPECT_TRUE(At(kGeometryPi + 0.05));
  EXPECT_TRUE(At(3 * kGeometryPi / 2 - 0.05));
  EXPECT_FALSE(At(kGeometryPi - 0.05));
  EXPECT_FALSE(At(3 * kGeometryPi / 2 + 0.05));
  // A negative arc angle runs back from the start, so the covered quarter is now 90 to 180
  // degrees.
  As<ArcShapeRecord>(arc.get())->arcAngle = -kGeometryPi / 2;
  EXPECT_TRUE(At(kGeometryPi - 0.05));
  EXPECT_TRUE(At(kGeometryPi / 2 + 0.05));
  EXPECT_FALSE(At(kGeometryPi + 0.05));
  EXPECT_FALSE(At(kGeometryPi / 2 - 0.05));
}

TEST(ShapeGeometry, OutlineSizes) {
  Shape oval = New(GetOvalShapeDefinition), round = New(GetRoundRectShapeDefinition), arc = New(GetArcShapeDefinition);
  As<RectShapeRecord>(oval.get())->height = 50;
  // Fewer than 3 segments selects an automatic count, (100 + 50) x 0.2 = 30 for this oval. From 3
  // on the number is used as given, up to a limit of 1024.
  const struct {
    int32_t segments;
    size_t points;
  } ovals[] = {{0, 30}, {2, 30}, {3, 3}, {100, 100}, {2000, 1024}};
  // One outline serves all the calls below, so the expected sizes also require each call to
  // replace the earlier points: 1024 are left over when the rectangle's 4 are asked for.
  Outline outline;
  for (const auto& c : ovals) {
    As<OvalShapeRecord>(oval.get())->segments = c.segments;
    OvalOutline(oval.get(), outline);
    EXPECT_EQ(c.points, outline.size()) << c.segments;
  }
  RoundRectShapeRecord* r = As<RoundRectShapeRecord>(round.get());
  RoundRectOutline(round.get(), outline);
  EXPECT_EQ(4u, outline.size());  // no corners: a rectangle
  r->cornerWidth = 20, r->cornerHeight = 20, r->segments = 10;
  RoundRectOutline(round.get(), outline);
  // 16 points in all, more than the 10 segments asked for.
  EXPECT_EQ(4u * 3 + 4, outline.size());
  EXPECT_NEAR(50, outline[0].x, 1e-9);  // starts on the right edge, below the top-right corner's centre
  ArcOutline(arc.get(), outline);
  EXPECT_EQ(40u + 2, outline.size());  // (100 + 100) x 0.2 segments, then the centre
  EXPECT_EQ(0, outline.back().x);
}

TEST(ShapeGeometry, FigureOutlineDropsTheClosingDuplicate) {
  Shape figure = New(GetFigureShapeDefinition);
  FigureShapeAddLine(figure.get(), 0, 0, 10, 0);
  FigureShapeAddLine(figure.get(), 10, 0, 0, 0);
  Outline outline;
  FigureOutline(figure.get(), outline);
  // The lines go out to 10, 0 and back. The final 0, 0 repeats the first point and is dropped,
  // which leaves two.
  ASSERT_EQ(2u, outline.size());
  EXPECT_EQ(10, outline[1].x);
  FigureShapeAddQuad(figure.get(), 0, 0, 0, 10, 5, 5);
  EXPECT_EQ(3, Group2DCount(figure.get(), 0));
  FigureOutline(figure.get(), outline);
  // The figure no longer ends where it began, so the second 0, 0 stays: three points from the
  // lines, then 1024 from the quad.
  EXPECT_EQ(3u + 1024, outline.size());  // the quad's start is the previous end
}

TEST(ShapeGeometry, CurveOrderAndControlIndexesOutsideRaise) {
  Shape curve = New(GetCurveShapeDefinition);
  const int32_t order = ShapeField(&CurveShapeRecord::order);
  // Raised exceptions are recorded and the calls return normally, which lets one test go through
  // several failures in a row.
  RaiseCapture raised;
  CurveOrderSetter(curve.get(), order, 2);
  EXPECT_EQ(0u, raised.count());
  for (int32_t bad : {3, -1}) CurveOrderSetter(curve.get(), order, bad);
  // A refused order leaves the earlier value in place.
  EXPECT_EQ(2, As<CurveShapeRecord>(curve.get())->order);
  // A getter given an index outside the range still returns, with 0, after raising.
  EXPECT_EQ(0, CurveGetControlX(curve.get(), 2));
  CurveSetControlY(curve.get(), -1, 5);
  EXPECT_EQ((std::vector<std::string>{"OutOfBoundsException", "OutOfBoundsException", "OutOfBoundsException",
                                      "OutOfBoundsException"}),
            raised.classNames());
}

TEST(ShapeGeometry, ListIndexes) {
  Shape group = New(GetGroup2DDefinition), a = New(GetRectShapeDefinition), b = New(GetRectShapeDefinition);
  RaiseCapture raised;
  Group2DInsert(group.get(), 0, a.get());
  Group2DInsert(group.get(), 1, b.get());  // Insert(Count) appends
  Group2DInsert(group.get(), 3, b.get());  // Count + 1
  EXPECT_EQ(2, Group2DCount(group.get(), 0));
  // The refused insert must neither add the item nor take a reference to it; the counts at the end
  // depend on that.
  EXPECT_EQ(1u, raised.count());
  RuntimeObject* second = Group2DGetItem(group.get(), 1);
  EXPECT_EQ(b.get(), second);
  // The item comes back with a reference that belongs to the caller. Without this release b would
  // end with a count of 3 instead of 2.
  RuntimeUnlockObject(second);
  EXPECT_EQ(nullptr, Group2DGetItem(group.get(), 2));
  EXPECT_EQ(2u, raised.count());
  Group2DRemoveByObject(group.get(), a.get());
  EXPECT_EQ(1, Group2DCount(group.get(), 0));
  // One item is left, so index 1 is now just past the end and raises.
  Group2DRemoveByIndex(group.get(), 1);
  EXPECT_EQ(3u, raised.count());
  EXPECT_EQ(1, a->refCount);  // only b is still held by the group
  // One reference is the test's handle and the other is the group's.
  EXPECT_EQ(2, b->refCount);
}

TEST(ShapeGeometry, AGroupNeverContainsItself) {
  Shape group = New(GetGroup2DDefinition), child = New(GetGroup2DDefinition), rect = New(GetRectShapeDefinition);
  Group2DAppend(group.get(), child.get());
  Group2DAppend(child.get(), rect.get());
  // The five calls try a group inside itself and inside its own child, by append, insert and
  // replacement. A cycle accepted here would keep the groups alive through their own references.
  Group2DAppend(group.get(), group.get());
  Group2DAppend(child.get(), group.get());
  Group2DInsert(child.get(), 0, group.get());
  Group2DSetItem(child.get(), 0, group.get());
  Group2DSetItem(group.get(), 0, group.get());
  EXPECT_EQ(1, Group2DCount(group.get(), 0));
  EXPECT_EQ(1, Group2DCount(child.get(), 0));
  // The refused replacement must leave the old item in its slot.
  EXPECT_EQ(rect.get(), GroupItems(child.get())[0]);
  // Moving, scaling and rotating end.
  Object2DDoubleSetter(group.get(), kX, 5);
  // These setters walk down through nested groups, so a cycle would keep them from returning. The
  // rectangle's scale of 1 becomes 3 two levels down.
  Object2DDoubleSetter(group.get(), kScale, 3);
  Object2DDoubleSetter(group.get(), kRotation, 1);
  EXPECT_EQ(3, AsShape(rect.get())->scale);
}

// Each property of each shape class reaches its own record field through the
// accessors of its kind (the rows are constant data, their field offsets set
// after them in row order).
TEST(ShapeGeometry, EveryPropertyReachesItsOwnFieldThroughItsAccessors) {
  struct Row {
    ObjectDefinition* (*definition)();
    const char* property;
    int32_t field;
    const char* getter;
    const char* setter;  // nil: read-only
  };
  using O = Object2DRecord;
  // A row for a new property needs its field and both accessor names. Count has no field of its
  // own, so its parameter is 0.
  const Row rows[] = {
      {GetObject2DDefinition, "X", ShapeField(&O::x), "doubleGetter", "Object2DDoubleSetter"},
      {GetObject2DDefinition, "Y", ShapeField(&O::y), "doubleGetter", "Object2DDoubleSetter"},
      {GetObject2DDefinition, "Rotation", ShapeField(&O::rotation), "doubleGetter", "Object2DDoubleSetter"},
      {GetObject2DDefinition, "Scale", ShapeField(&O::scale), "doubleGetter", "Object2DDoubleSetter"},
      {GetObject2DDefinition, "Fill", ShapeField(&O::fill), "doublePercentGetter", "doublePercentSetter"},
      {GetObject2DDefinition, "FillColor", ShapeField(&O::fillColor), "intGetter", "intSetter"},
      {GetObject2DDefinition, "Border", ShapeField(&O::border), "doublePercentGetter", "doublePercentSetter"},
      {GetObject2DDefinition, "BorderColor", ShapeField(&O::borderColor), "intGetter", "intSetter"},
      {GetObject2DDefinition, "BorderWidth", ShapeField(&O::borderWidth), "doubleGetter", "doubleSetter"},
      {GetObject2DDefinition, "__vqf_mImp", ShapeField(&O::mImp), nullptr, nullptr},
      {GetRectShapeDefinition, "Width", ShapeField(&RectShapeRecord::width), "doubleGetter", "doubleSetter"},
      {GetRectShapeDefinition, "Height", ShapeField(&RectShapeRecord::height), "doubleGetter", "doubleSetter"},
      {GetRoundRectShapeDefinition, "Segments", ShapeField(&RoundRectShapeRecord::segments), "intGetter",
       "intSetter"},
      {GetRoundRectShapeDefinition, "CornerWidth", ShapeField(&RoundRectShapeRecord::cornerWidth), "doubleGetter",
       "doubleSetter"},
      {GetRoundRectShapeDefinition, "CornerHeight", ShapeField(&RoundRectShapeRecord::cornerHeight), "doubleGetter",
       "doubleSetter"},
      {GetOvalShapeDefinition, "Segments", ShapeField(&OvalShapeRecord::segments), "intGetter", "intSetter"},
      {GetArcShapeDefinition, "StartAngle", ShapeField(&ArcShapeRecord::startAngle), "doubleGetter",
       "ArcStartAngleSetter"},
      {GetArcShapeDefinition, "ArcAngle", ShapeField(&ArcShapeRecord::arcAngle), "doubleGetter", "doubleSetter"},
      {GetPixmapShapeDefinition, "Image", ShapeField(&PixmapShapeRecord::image), "objGetter", "objSetter"},
      {GetPixmapShapeDefinition, "SourceLeft", ShapeField(&PixmapShapeRecord::sourceLeft), "intGetter", "intSetter"},
      {GetPixmapShapeDefinition, "SourceTop", ShapeField(&PixmapShapeRecord::sourceTop), "intGetter", "intSetter"},
      {GetPixmapShapeDefinition, "SourceWidth", ShapeField(&PixmapShapeRecord::sourceWidth), "intGetter",
       "intSetter"},
      {GetPixmapShapeDefinition, "SourceHeight", ShapeField(&PixmapShapeRecord::sourceHeight), "intGetter",
       "intSetter"},
      {GetStringShapeDefinition, "Text", ShapeField(&StringShapeRecord::text), "stringGetter", "stringSetter"},
      {GetStringShapeDefinition, "TextFont", ShapeField(&StringShapeRecord::textFont), "stringGetter",
       "stringSetter"},
      {GetStringShapeDefinition, "TextSize", ShapeField(&StringShapeRecord::textSize), "doubleGetter",
       "doubleSetter"},
      {GetStringShapeDefinition, "Bold", ShapeField(&StringShapeRecord::bold), "boolGetter", "boolSetter"},
      {GetStringShapeDefinition, "Italic", ShapeField(&StringShapeRecord::italic), "boolGetter", "boolSetter"},
      {GetStringShapeDefinition, "Underline", ShapeField(&StringShapeRecord::underline), "boolGetter", "boolSetter"},
      {GetCurveShapeDefinition, "X2", ShapeField(&CurveShapeRecord::x2), "doubleGetter", "doubleSetter"},
      {GetCurveShapeDefinition, "Y2", ShapeField(&CurveShapeRecord::y2), "doubleGetter", "doubleSetter"},
      {GetCurveShapeDefinition, "Order", ShapeField(&CurveShapeRecord::order), "intGetter", "CurveOrderSetter"},
      {GetCurveShapeDefinition, "Segments", ShapeField(&CurveShapeRecord::segments), "intGetter", "intSetter"},
      {GetGroup2DDefinition, "Count", 0, "Group2DCount", nullptr},
      {GetFigureShapeDefinition, "Count", 0, "Group2DCount", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.property);
    const InstanceVariable* found = nullptr;
    for (const InstanceVariable* v = ObjectDefinition::FirstInstanceVariable(row.definition()); v; v = v->next)
      if (strcmp(v->name.CString(), row.property) == 0) found = v;
    // Stops the test before the null pointer is used below if the definition has no property of
    // that name.
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(row.field, found->parameter);
    // Two null pointers compare as equal here, so a row with nullptr demands that the definition
    // names no accessor either.
    EXPECT_STREQ(row.getter, found->getterName);
    EXPECT_STREQ(row.setter, found->setterName);
  }
}

// The item-list members of groups and figures name the item class: the one
// item parameter, the value of an indexed insert, and Item's result.
TEST(ShapeGeometry, GroupAndFigureListMembersNameTheirItemClass) {
  struct Case {
    ObjectDefinition* (*definition)();
    ObjectDefinition* (*item)();
  };
  for (const Case& c : {Case{GetGroup2DDefinition, GetObject2DDefinition},
                        Case{GetFigureShapeDefinition, GetCurveShapeDefinition}}) {
    int checked = 0;
    for (const ObjectMethod* m = c.definition()->methods; m; m = m->next) {
      const FunctionRecord& r = m->record;
      std::string name = m->name.CString();
      // Item is the one member checked by its result; the others are checked by a parameter.
      if (name == "Item") {
        EXPECT_EQ(c.item(), r.returnType);
        ++checked;
      } else if (name == "Append" || name == "Insert" || (name == "Remove" && r.parameters[0].name[0] != 'i')) {
        // Taking the last parameter suits all three: it is the only one of Append and Remove, and
        // it follows the index in Insert. The Remove whose parameter name begins with 'i' takes an
        // index and is skipped.
        EXPECT_EQ(c.item(), r.parameters[r.parameterCount - 1].parameterType) << name;
        ++checked;
      }
    }
    // Item, Append, Insert and Remove by object make four. Without this count, a renamed or absent
    // method would go unnoticed, since the loop would simply check less.
    EXPECT_EQ(4, checked);
  }
}

}  // namespace
