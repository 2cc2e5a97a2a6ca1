// The definitions and entry points of the line and shape controls. Their
// colours and widths live in the object and, once it exists, in the pane,
// through the pane-backed generic accessors, whose parameter packs the field's
// offset in the object and in the pane.
#include <algorithm>
#include <cstddef>

#include "controls/display/PaneMouseEvents.h"
#include "controls/shapes/LineGeometry.h"
#include "controls/shapes/ShapeObjects.h"
#include "controls/shapes/ShapePanes.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlInstanceServices.h"

namespace {

// Defines the Line, Oval, Rectangle and RoundRectangle classes and makes their panes. Each
// definition getter hands its static tables to DefineShape; the CreatePane entry points go through
// MakePane, which needs the native window to be set, and then copy the stored colours and sizes
// into the new pane. From then on object and pane both hold these values, and the pane-backed
// accessors are given the offsets of both. A line's endpoints go another way: linePosSetter stores
// one coordinate, then renews the pane's endpoints and the control's bounds.
EventDescriptor gLineEvents[] = {VQ_PANE_MOUSE_EVENTS};
EventDescriptor gOvalEvents[] = {VQ_PANE_MOUSE_EVENTS};
EventDescriptor gRectangleEvents[] = {VQ_PANE_MOUSE_EVENTS};
EventDescriptor gRoundRectangleEvents[] = {VQ_PANE_MOUSE_EVENTS};

#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function

// The panes derive from SubPane alone, so a field's offset from the pane's
// SubPane part is its offsetof.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define PANE_FIELD(Object, field, Pane, copy)                                                        \
  int32_t(offsetof(Object, field) | offsetof(Pane, copy) << 10 | offsetof(Pane, copy) << 20)
// The kind is pasted into the accessor names, so Short picks paneShortGetter and Int picks
// paneIntGetter. PANE_FIELD puts the object offset in bits 0 to 9 and the pane offset in bits 10
// to 19 and again in 20 to 29, so each offset must stay below 1024. Offsets 124 and 60, for
// example, pack to 124 + 60 * 1024 + 60 * 1048576 = 62976124.
#define PANE_PROPERTY(name, type, kind, Object, field, Pane, copy)                                   \
  {0, name, type, ACCESSOR(pane##kind##Getter), ACCESSOR(pane##kind##Setter), PANE_FIELD(Object, field, Pane, copy), 0}

// handler: the class's own one-entry table (static: the definition points into it).
ObjectDefinition* DefineShape(ObjectDefinition& definition, const char* name, int32_t size, EventDescriptor* events,
                              ClassFunctionDescriptor* handler, PropertyDescriptor* properties, int32_t propertyCount) {
  // A definition that already has its class name is returned as it is, so repeated calls do not
  // define the class twice.
  if (!definition.className.IsEmpty()) return &definition;
  ClassDescription description = {};
  description.className = name;
  description.superGetter = GetRectControlDefinition;
  description.objectSize = size;
  description.events = events;
  // A fixed count: each event table passed in must hold three entries.
  description.eventCount = 3;
  description.classFunctions = handler;
  description.classFunctionCount = 1;
  description.properties = properties;
  description.propertyCount = propertyCount;
  return DefineBuiltinClass(definition, description);
}

// Gives nil for a nil object, for a control without a pane and for a pane of another type, so
// callers need to test only the result.
template <class Pane>
Pane* PaneOf(RuntimeObject* o) {
  return o ? dynamic_cast<Pane*>(AsControl(o)->pane) : nullptr;
}

// Places a figure's pane: the window's pane, moved into the parent control's pane.
template <class Pane, typename... Args>
Pane* MakePane(RuntimeObject* o, Args... args) {
  ControlObject* c = AsControl(o);
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  // Without a window no pane is made and the object's pane field stays as it was; the callers then
  // skip copying the values.
  if (!window) return nullptr;
  Pane* pane = new Pane(window, c->tabPanelIndex, args...);
  c->pane = pane;
  // The parent's pane must already exist at this point, or the new pane is not moved into it.
  if (c->initialParent && AsControl(c->initialParent)->pane) pane->SetParent(AsControl(c->initialParent)->pane);
  return pane;
}

// Builds the pane from the box around the endpoints, then hands it the four coordinates as stored,
// because the box alone does not tell which diagonal the line takes.
__attribute__((noinline)) void LinePaneWork(RuntimeObject* o) {
  if (!o) return;
  LineObject* l = reinterpret_cast<LineObject*>(o);
  // The pane lies over the endpoints, whatever the stored bounds say.
  VQ::Rect r;
  // The added 1 keeps the box from being empty: a vertical line at x = 10 gives left 10 and right
  // 11.
  VQ::SetRect(&r, int16_t(std::min(l->x1, l->x2)), int16_t(std::min(l->y1, l->y2)),
              int16_t(std::max(l->x1, l->x2) + 1), int16_t(std::max(l->y1, l->y2) + 1));
  EditLine* pane = MakePane<EditLine>(o, r, o, gLineEvents);
  if (!pane) return;
  pane->SetEndpoints(l->x1, l->y1, l->x2, l->y2);
  pane->mWidth = l->borderWidth;
  pane->mColor = l->lineColor;
}

// The constructor is passed no colours or width, so they are copied once the pane exists.
__attribute__((noinline)) void OvalPaneWork(RuntimeObject* o) {
  if (!o) return;
  OvalObject* s = reinterpret_cast<OvalObject*>(o);
  EditOval* pane = MakePane<EditOval>(o, s->control.bounds, o, gOvalEvents);
  if (!pane) return;
  pane->mFillColor = s->fillColor, pane->mBorderColor = s->borderColor, pane->mBorderWidth = s->borderWidth;
}

// Works as OvalPaneWork does, but with topLeftColor and bottomRightColor in place of the single
// border colour.
__attribute__((noinline)) void RectPaneWork(RuntimeObject* o) {
  if (!o) return;
  RectangleObject* s = reinterpret_cast<RectangleObject*>(o);
  EditRect* pane = MakePane<EditRect>(o, s->control.bounds, o, gRectangleEvents);
  if (!pane) return;
  pane->mFillColor = s->fillColor, pane->mTopLeftColor = s->topLeftColor;
  pane->mBottomRightColor = s->bottomRightColor, pane->mBorderWidth = s->borderWidth;
}

__attribute__((noinline)) void RoundRectPaneWork(RuntimeObject* o) {
  if (!o) return;
  RoundRectangleObject* s = reinterpret_cast<RoundRectangleObject*>(o);
  EditRoundRect* pane = MakePane<EditRoundRect>(o, s->control.bounds, o, gRoundRectangleEvents);
  if (!pane) return;
  pane->mFillColor = s->fillColor, pane->mBorderColor = s->borderColor, pane->mBorderWidth = s->borderWidth;
  pane->mOvalWidth = s->ovalWidth, pane->mOvalHeight = s->ovalHeight;
}

// Serves all four coordinates: offset says which field of the object is written, and the endpoints
// and bounds are then derived afresh from all four. Before the pane exists only the object
// changes.
__attribute__((noinline)) void LinePosWork(RuntimeObject* o, int32_t offset, int32_t value) {
  if (!o) {
    // Nothing is written for a nil object.
    ReportFailedAssertion("../Common/LineControl", __LINE__, "obj");
    return;
  }
  // Must come first, as the endpoints and bounds below are read back from the object.
  intSetter(o, offset, value);
  LineObject* l = reinterpret_cast<LineObject*>(o);
  EditLine* pane = PaneOf<EditLine>(o);
  if (pane) {
    pane->SetEndpoints(l->x1, l->y1, l->x2, l->y2);
    pane->Invalidate(true);
  }
  // From (10, 10) to (50, 10) with width 3 the half is 1, which gives left 9, top 9, right 52 and
  // bottom 12.
  VQ::Rect bounds = LineControlBounds(l->x1, l->y1, l->x2, l->y2, l->borderWidth);
  l->control.bounds = bounds;
  if (pane) pane->SetBounds(bounds, true);
}

}  // namespace

ObjectDefinition* GetLineDefinition() {
  VQ_BUILTIN_DEFINITION_STORAGE(definition);
  static ClassFunctionDescriptor handler = {"CreatePane", VQ_FUNCTION_REF(LineCreatePane)};
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* color = BuiltinType(kTypeColor);
  // The coordinates are read by the plain intGetter with a bare object offset; the width and
  // colour rows pack a pane offset as well.
  static PropertyDescriptor properties[] = {
      {0, "X1", integer, ACCESSOR(intGetter), ACCESSOR(linePosSetter), int32_t(offsetof(LineObject, x1)), 0},
      {0, "X2", integer, ACCESSOR(intGetter), ACCESSOR(linePosSetter), int32_t(offsetof(LineObject, x2)), 0},
      {0, "Y1", integer, ACCESSOR(intGetter), ACCESSOR(linePosSetter), int32_t(offsetof(LineObject, y1)), 0},
      {0, "Y2", integer, ACCESSOR(intGetter), ACCESSOR(linePosSetter), int32_t(offsetof(LineObject, y2)), 0},
      PANE_PROPERTY("BorderWidth", integer, Short, LineObject, borderWidth, EditLine, mWidth),
      PANE_PROPERTY("LineColor", color, Int, LineObject, lineColor, EditLine, mColor),
  };
  return DefineShape(definition, "Line", int32_t(sizeof(LineObject)), gLineEvents, &handler,
                     properties, CountOf(properties));
}

ObjectDefinition* GetOvalDefinition() {
  VQ_BUILTIN_DEFINITION_STORAGE(definition);
  static ClassFunctionDescriptor handler = {"CreatePane", VQ_FUNCTION_REF(OvalCreatePane)};
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* color = BuiltinType(kTypeColor);
  // Each row pairs an object field with the pane member that OvalPaneWork copies it to. The two
  // lists must name the same pairs, or a value set before the pane exists would land elsewhere
  // than one set after.
  static PropertyDescriptor properties[] = {
      PANE_PROPERTY("FillColor", color, Int, OvalObject, fillColor, EditOval, mFillColor),
      PANE_PROPERTY("BorderWidth", integer, Short, OvalObject, borderWidth, EditOval, mBorderWidth),
      PANE_PROPERTY("BorderColor", color, Int, OvalObject, borderColor, EditOval, mBorderColor),
  };
  return DefineShape(definition, "Oval", int32_t(sizeof(OvalObject)), gOvalEvents, &handler,
                     properties, CountOf(properties));
}

ObjectDefinition* GetRectangleDefinition() {
  VQ_BUILTIN_DEFINITION_STORAGE(definition);
  static ClassFunctionDescriptor handler = {"CreatePane", VQ_FUNCTION_REF(RectCreatePane)};
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* color = BuiltinType(kTypeColor);
  static PropertyDescriptor properties[] = {
      PANE_PROPERTY("FillColor", color, Int, RectangleObject, fillColor, EditRect, mFillColor),
      PANE_PROPERTY("BorderWidth", integer, Short, RectangleObject, borderWidth, EditRect, mBorderWidth),
      PANE_PROPERTY("TopLeftColor", color, Int, RectangleObject, topLeftColor, EditRect, mTopLeftColor),
      PANE_PROPERTY("BottomRightColor", color, Int, RectangleObject, bottomRightColor, EditRect, mBottomRightColor),
  };
  return DefineShape(definition, "Rectangle", int32_t(sizeof(RectangleObject)), gRectangleEvents,
                     &handler, properties, CountOf(properties));
}

ObjectDefinition* GetRoundRectangleDefinition() {
  VQ_BUILTIN_DEFINITION_STORAGE(definition);
  static ClassFunctionDescriptor handler = {"CreatePane", VQ_FUNCTION_REF(RoundRectCreatePane)};
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* color = BuiltinType(kTypeColor);
  // These five pairs must likewise match the copies made in RoundRectPaneWork.
  static PropertyDescriptor properties[] = {
      PANE_PROPERTY("FillColor", color, Int, RoundRectangleObject, fillColor, EditRoundRect, mFillColor),
      PANE_PROPERTY("BorderWidth", integer, Short, RoundRectangleObject, borderWidth, EditRoundRect, mBorderWidth),
      PANE_PROPERTY("BorderColor", color, Int, RoundRectangleObject, borderColor, EditRoundRect, mBorderColor),
      PANE_PROPERTY("OvalWidth", integer, Short, RoundRectangleObject, ovalWidth, EditRoundRect, mOvalWidth),
      PANE_PROPERTY("OvalHeight", integer, Short, RoundRectangleObject, ovalHeight, EditRoundRect, mOvalHeight),
  };
  return DefineShape(definition, "RoundRectangle", int32_t(sizeof(RoundRectangleObject)), gRoundRectangleEvents,
                     &handler, properties, CountOf(properties));
}

#pragma GCC diagnostic pop

extern "C" {

// The CreatePane handlers named in the definitions above; a nil object is ignored by the functions
// they call.
void LineCreatePane(RuntimeObject* line) { LinePaneWork(line); }
void OvalCreatePane(RuntimeObject* oval) { OvalPaneWork(oval); }
void RectCreatePane(RuntimeObject* rect) { RectPaneWork(rect); }
void RoundRectCreatePane(RuntimeObject* rect) { RoundRectPaneWork(rect); }
// Unlike the CreatePane functions, this reports a nil object as a failed assertion.
void linePosSetter(RuntimeObject* line, int32_t offset, int32_t value) { LinePosWork(line, offset, value); }

}  // extern "C"
