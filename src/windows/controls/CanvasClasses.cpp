// The Canvas and EmbeddedWindowControl classes: their tables, the making of the
// canvas pane, the Backdrop and Graphics properties, Scroll, and the binding of
// an embedded window control to its template window.
#include "windows/controls/CanvasClasses.h"

#include <algorithm>

#include "graphics/context/Graphics.h"
#include "graphics/language/GraphicsObject.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/RuntimeCanvas.h"
#include "windows/views/WindowObject.h"

namespace {

// Entry points at the end of the file, named in the class tables, pass straight to the Work
// functions above them, which act on the fields of the control object and on its pane.
// CreatePaneWork stores the pane; until then Graphics returns nil, Scroll does nothing, and a new
// backdrop is only remembered. The Graphics object is cached in the canvas and outlives a pane:
// DetachCanvasGraphics takes away its native context, and the next read of the property replaces
// it. An embedded window control goes through the same code and differs in where its size and its
// event handlers come from.
EmbeddedWindowControlObject* AsEmbedding(RuntimeObject* o) {
  return reinterpret_cast<EmbeddedWindowControlObject*>(o);
}

// The rows stand in the order of CanvasEvent, because CanvasEventHandler uses the enum value as
// the index. The table is writable: the hooks read from it later are not set here.
EventDescriptor gCanvasEvents[kCanvasEventCount] = {
    {0, "Paint", "g As Graphics", nullptr, nullptr, 0},
    {0, "GotFocus", nullptr, nullptr, nullptr, 0},
    {0, "LostFocus", nullptr, nullptr, nullptr, 0},
    {0, "MouseDown", "X As Integer, Y As Integer", "Boolean", nullptr, 0},
    {0, "MouseDrag", "X As Integer, Y As Integer", nullptr, nullptr, 0},
    {0, "MouseUp", "X As Integer, Y As Integer", nullptr, nullptr, 0},
    {0, "EnableMenuItems", nullptr, nullptr, nullptr, 0},
};

// Needs the native window to be set on the control beforehand; without it no pane is made and the
// control stays as it was.
__attribute__((noinline)) void CreatePaneWork(RuntimeObject* o) {
  if (!o) return;
  ControlObject* c = AsControl(o);
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  if (!window) return;
  VQ::Point topLeft{c->bounds.top, c->bounds.left};
  VQ::Point bottomRight{c->bounds.bottom, c->bounds.right};
  if (IsEmbeddedWindowControl(o)) {
    // The pane takes the template window's size at the control's place.
    if (RuntimeObject* tw = EmbeddedWindowOf(o)) {
      // Only the size is taken from the template, not its position: a control at top 10, left 20
      // with a template 200 high and 300 wide gets the bottom right corner at v 210, h 320. The
      // control's own bounds are not changed here.
      const VQ::Rect& b = AsWindowObject(tw)->bounds;
      bottomRight = VQ::Point{topLeft.v + (b.bottom - b.top), topLeft.h + (b.right - b.left)};
    }
    // Set for each embedded window control, even when it no longer has a template window.
    AsCanvas(o)->acceptTabs = 1;
  }
  RuntimeCanvas* pane = new RuntimeCanvas(o, window, c->tabPanelIndex, topLeft, bottomRight);
  c->pane = pane;
  // The nesting works only if the parent's pane exists by now, so parents have to create their
  // panes before their children.
  if (c->initialParent && AsControl(c->initialParent)->pane) pane->SetParent(AsControl(c->initialParent)->pane);
}

// The old picture is read from the field while it is still there, so the exchange of references
// has to come before the assignment. Nil is accepted as a picture and leaves the canvas without a
// backdrop. The redraw is requested last, when the field already holds the new picture.
__attribute__((noinline)) void BackdropWork(RuntimeObject* o, RuntimeObject* picture) {
  if (!o) return;
  RuntimeLockUnlockObjects(picture, AsCanvas(o)->backdrop);
  AsCanvas(o)->backdrop = picture;
  if (SubPane* pane = AsControl(o)->pane) pane->Invalidate(true);
}

// Returns the same object on repeated reads as long as its context lives. The caller receives a
// reference of its own, apart from the one the canvas holds for its cache.
__attribute__((noinline)) RuntimeObject* GraphicsWork(RuntimeObject* o) {
  SubPane* pane = o ? AsControl(o)->pane : nullptr;
  if (!pane) return nullptr;
  CanvasObject* canvas = AsCanvas(o);
  // A Graphics left from an earlier pane of the control (its window was
  // closed and opened again) draws nothing any more: the new pane gets its own.
  if (canvas->graphics && !GraphicsContextOf(canvas->graphics)) {
    RuntimeUnlockObject(canvas->graphics);
    canvas->graphics = nullptr;
  }
  if (!canvas->graphics) canvas->graphics = NewGraphicsObject(pane->NewGraphics());
  // Set on each read and not just at creation, so a cached Graphics follows a pane that has moved
  // or changed size since, and a clip left by earlier drawing is replaced.
  if (Graphics* g = GraphicsContextOf(canvas->graphics)) g->SetClipRect(pane->Bounds());
  // This reference is the caller's. Without it, a caller that releases the result would use up the
  // canvas's reference and leave the cached pointer dangling.
  RuntimeLockObject(canvas->graphics);
  return canvas->graphics;
}

// The x and y of the area are relative to the control's corner, while the pane is given
// coordinates in the system of the control's bounds. The pixels are moved first, then the
// uncovered part is invalidated, then the child panes follow.
__attribute__((noinline)) void ScrollWork(RuntimeObject* o, int32_t dx, int32_t dy, int32_t x, int32_t y,
                                          int32_t width, int32_t height, int32_t moveControls) {
  if (!o || (dx == 0 && dy == 0)) return;
  ControlObject* c = AsControl(o);
  const VQ::Rect& b = c->bounds;
  // -10000 is the default in the parameter table and stands for the control's full width or
  // height; other values, zero and negative ones included, are used as given.
  if (width == -10000) width = b.right - b.left;
  if (height == -10000) height = b.bottom - b.top;
  SubPane* pane = c->pane;
  if (!pane) return;
  int left = b.left + x, top = b.top + y;
  pane->ScrollContents(left, top, left + width, top + height, dx, dy);
  // The strip the copy uncovered is drawn again.
  VQ::Rect strip = {int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
  // A move to the right uncovers the left edge, a move to the left the right edge. With left 100
  // and width 200, dx 30 gives a strip from 100 to 130, and dx -30 one from 270 to 300. The min
  // and max keep the strip inside the area when the distance exceeds its size.
  if (dx > 0) strip.right = int16_t(std::min(left + dx, left + width));
  if (dx < 0) strip.left = int16_t(std::max(left + width + dx, left));
  if (dy > 0) strip.bottom = int16_t(std::min(top + dy, top + height));
  if (dy < 0) strip.top = int16_t(std::max(top + height + dy, top));
  // A diagonal move uncovers an L shape, which one strip cannot cover, so the whole area is
  // redrawn then.
  pane->InvalidateRect(dx && dy ? VQ::Rect{int16_t(top), int16_t(left), int16_t(top + height),
                                           int16_t(left + width)}
                                : strip);
  // Only the low byte carries the Boolean; the upper bits of the argument are ignored.
  if (!(moveControls & 0xFF)) return;
  // All direct children of the pane are shifted, whether or not they lie in the scrolled area.
  // Only the panes get new bounds in this loop.
  for (uint32_t i = 0; i < pane->ChildCount(); ++i) {
    SubPane* child = pane->ChildAt(i);
    VQ::Rect r = child->Bounds();
    VQ::OffsetRect(&r, int16_t(dx), int16_t(dy));
    child->SetBounds(r, false);
  }
}

// Gives up the two references the canvas counts and clears the fields, so that nothing reached
// later finds a released object.
__attribute__((noinline)) void CanvasFinalizerWork(RuntimeObject* o) {
  if (!o) return;
  CanvasObject* canvas = AsCanvas(o);
  RuntimeUnlockObject(canvas->graphics);
  RuntimeUnlockObject(canvas->backdrop);
  canvas->graphics = canvas->backdrop = nullptr;
}

// Expands to two initializers, the function's address and its name as text, so one use fills two
// neighbouring fields of a property row. NO_ACCESSOR fills the same two with null.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
#define NO_ACCESSOR nullptr, nullptr

}  // namespace

ObjectDefinition* GetCanvasDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // Graphics has no setter. Backdrop is read straight from its field by the generic getter, but
  // needs its own setter for the reference counts and the redraw. The four flags go through
  // generic accessors that find the byte by the offset in the row.
  static PropertyDescriptor properties[] = {
      {0, "Graphics", &kGraphicsClass, ACCESSOR(canvasGraphicsGetter), NO_ACCESSOR, 0, 0},
      {0, "Backdrop", &kPictureClass, ACCESSOR(objGetter), ACCESSOR(canvasBackdropSetter),
       int32_t(offsetof(CanvasObject, backdrop)), 0},
      {0, "AcceptFocus", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter), int32_t(offsetof(CanvasObject, acceptFocus)),
       0},
      {0, "AcceptTabs", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter), int32_t(offsetof(CanvasObject, acceptTabs)),
       0},
      {0, "UseFocusRing", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter),
       int32_t(offsetof(CanvasObject, useFocusRing)), 0},
      {0, "EraseBackground", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter),
       int32_t(offsetof(CanvasObject, eraseBackground)), 0},
  };
  // The -10000 of width and height has to match the value ScrollWork tests for.
  static ParameterRecord scroll[] = {{"dx", integer, 0, 0, 0, 0},           {"dy", integer, 0, 0, 0, 0},
                                     {"x", integer, 0, 1, 0, 0},            {"y", integer, 0, 1, 0, 0},
                                     {"width", integer, 0, 1, -10000, 0},   {"height", integer, 0, 1, -10000, 0},
                                     {"moveControls", boolean, 0, 1, 1, 0}};
  static MethodDescriptor methods[] = {
      {"Scroll", nullptr, scroll, 7, VQ_FUNCTION_REF(canvasScroll), FunctionRef(), kExtendsNone, 0, 0}};
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(CanvasCreatePane)}};
  // The larger of the two sizes is used: on i386 both are 140, while wider pointers make the
  // struct exceed the constant.
  static const ClassDescription description = {
      {std::max(kCanvasInstanceSize, int32_t(sizeof(CanvasObject))), VQ_FUNCTION_REF(RuntimeCanvasInitializer),
       VQ_FUNCTION_REF(RuntimeCanvasDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      "Canvas", GetRectControlDefinition, 0, false, gCanvasEvents, CountOf(gCanvasEvents), handlers, CountOf(handlers),
      nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

void* CanvasEventHandler(RuntimeObject* canvas, CanvasEvent event) {
  return GetEventHandler(canvas, gCanvasEvents[event].hook);
}

// Adds no properties, methods or events to Canvas. CreatePane is missing from the handlers on
// purpose of inheritance: Canvas's handler serves here too, and CreatePaneWork has a branch for
// this class.
ObjectDefinition* GetEmbeddedWindowControlDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  // The inherited events, each handed to the template window's event.
  static ClassFunctionDescriptor handlers[] = {
      {"Open", VQ_FUNCTION_REF(ewcOpen)},
      {"Close", VQ_FUNCTION_REF(ewcClose)},
      {"MouseMove", VQ_FUNCTION_REF(ewcMouseMove)},
      {"MouseEnter", VQ_FUNCTION_REF(ewcMouseEnter)},
      {"MouseExit", VQ_FUNCTION_REF(ewcMouseExit)},
      {"DropObject", VQ_FUNCTION_REF(ewcDropObject)},
      {"MouseWheel", VQ_FUNCTION_REF(ewcMouseWheel)},
      {"Paint", VQ_FUNCTION_REF(ewcPaint)},
      {"MouseDown", VQ_FUNCTION_REF(ewcMouseDown)},
      {"MouseDrag", VQ_FUNCTION_REF(ewcMouseDrag)},
      {"MouseUp", VQ_FUNCTION_REF(ewcMouseUp)},
      {"KeyDown", VQ_FUNCTION_REF(ewcKeyDown)},
      {"GotFocus", VQ_FUNCTION_REF(ewcGotFocus)},
      {"LostFocus", VQ_FUNCTION_REF(ewcLostFocus)},
      {"EnableMenuItems", VQ_FUNCTION_REF(ewcEnableMenuItems)},
  };
  static const ClassDescription description = {
      {std::max(kEmbeddedWindowControlInstanceSize, int32_t(sizeof(EmbeddedWindowControlObject))),
       VQ_FUNCTION_REF(EmbeddedWindowControlInitializer), VQ_FUNCTION_REF(EmbeddedWindowControlFinalizer), nullptr, 0,
       nullptr, 0},
      "EmbeddedWindowControl", GetCanvasDefinition, 0, false, nullptr, 0, handlers, CountOf(handlers), nullptr, 0,
      nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

#undef ACCESSOR
#undef NO_ACCESSOR

// Does nothing when the context is already gone, so a second call is harmless.
void DetachCanvasGraphics(RuntimeObject* o) {
  RuntimeObject* graphics = o ? AsCanvas(o)->graphics : nullptr;
  Graphics* context = GraphicsContextOf(graphics);
  if (!context) return;
  // The object loses its context as a borrowed one does; the canvas keeps its reference.
  RuntimeLockObject(graphics);
  // The context was fetched beforehand because the object loses it here. It is deleted only
  // afterwards, so the object never points to a deleted context.
  EndBorrowedGraphics(graphics);
  DeleteGraphics(context);
}

// The class is looked up once, on the first call, which also builds the definition. Nil gives
// false, and objects of subclasses count as well.
bool IsEmbeddedWindowControl(RuntimeObject* o) {
  static RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(GetEmbeddedWindowControlDefinition());
  return o && RuntimeObjectIsa(o, cls);
}

RuntimeObject* NewEmbeddedWindowControl(RuntimeObject* container) {
  RuntimeObject* o = RuntimeNewObject(ObjectDefinition::GetRuntimeClass(GetEmbeddedWindowControlDefinition()));
  // The container is stored without being locked here; the reference belongs to the window, as the
  // header describes.
  if (o) AsEmbedding(o)->embeddedWindow = container;
  return o;
}

RuntimeObject* EmbeddedWindowOf(RuntimeObject* control) {
  // The class test must come before the cast, since the field lies behind the end of a plain
  // canvas object.
  return IsEmbeddedWindowControl(control) ? AsEmbedding(control)->embeddedWindow : nullptr;
}

void ForgetEmbeddedWindow(RuntimeObject* control) {
  // Cleared without an unlock, because the window gives up that reference itself. EmbeddedWindowOf
  // returns nil from then on.
  if (IsEmbeddedWindowControl(control)) AsEmbedding(control)->embeddedWindow = nullptr;
}

extern "C" {

void CanvasCreatePane(RuntimeObject* canvas) { CreatePaneWork(canvas); }
// Sets no fields, yet GraphicsWork and BackdropWork read graphics and backdrop before they first
// write them, so a new object must arrive filled with zeros.
void RuntimeCanvasInitializer(RuntimeObject*) {}
void RuntimeCanvasDestructor(RuntimeObject* canvas) { CanvasFinalizerWork(canvas); }
// The unnamed number is the offset column of the property row, which generic accessors use and
// this setter does not need.
void canvasBackdropSetter(RuntimeObject* canvas, int32_t, RuntimeObject* picture) { BackdropWork(canvas, picture); }
RuntimeObject* canvasGraphicsGetter(RuntimeObject* canvas, int32_t) { return GraphicsWork(canvas); }
void canvasScroll(RuntimeObject* canvas, int32_t dx, int32_t dy, int32_t left, int32_t top, int32_t width,
                  int32_t height, int32_t moveControls) {
  ScrollWork(canvas, dx, dy, left, top, width, height, moveControls);
}

}  // extern "C"
