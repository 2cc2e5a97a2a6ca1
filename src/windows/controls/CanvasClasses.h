// The Canvas class, the control that the application draws itself, and its
// subclass EmbeddedWindowControl, the canvas that shows a container window
// (its template window) inside another window or panel: the language objects,
// the class definitions, the entry points, and the helpers through which the
// window code binds a container window to its control.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

struct CanvasObject {
  ControlObject control;
  RuntimeObject* backdrop;  // Picture, counted
  RuntimeObject* graphics;  // the cached Graphics over the pane, counted
  int32_t backdropStamp;    // the backdrop drawable's stamp when it was last drawn
  uint8_t acceptFocus;
  uint8_t acceptTabs;
  uint8_t useFocusRing;     // stored only
  uint8_t eraseBackground;  // stored only
};

struct EmbeddedWindowControlObject {
  CanvasObject canvas;
  // The template window. The window counts this reference on itself when it
  // makes the control, and gives it up when it lets go of the control.
  RuntimeObject* embeddedWindow;
};

constexpr int32_t kCanvasInstanceSize = 140;
constexpr int32_t kEmbeddedWindowControlInstanceSize = 144;

#if defined(__i386__)
static_assert(offsetof(CanvasObject, backdrop) == 124 && offsetof(CanvasObject, graphics) == 128 &&
                  offsetof(CanvasObject, backdropStamp) == 132 && offsetof(CanvasObject, acceptFocus) == 136 &&
                  offsetof(CanvasObject, eraseBackground) == 139 && sizeof(CanvasObject) == kCanvasInstanceSize,
              "canvas fields and size");
static_assert(offsetof(EmbeddedWindowControlObject, embeddedWindow) == 140 &&
                  sizeof(EmbeddedWindowControlObject) == kEmbeddedWindowControlInstanceSize,
              "embedded window control field and size");
#endif

inline CanvasObject* AsCanvas(RuntimeObject* o) { return reinterpret_cast<CanvasObject*>(o); }

// The canvas's own events, in table order.
enum CanvasEvent : int32_t {
  kCanvasPaint,
  kCanvasGotFocus,
  kCanvasLostFocus,
  kCanvasMouseDown,
  kCanvasMouseDrag,
  kCanvasMouseUp,
  kCanvasEnableMenuItems,
  kCanvasEventCount
};

ObjectDefinition* GetCanvasDefinition();
ObjectDefinition* GetEmbeddedWindowControlDefinition();
// The object's handler of a canvas event; nil without one.
void* CanvasEventHandler(RuntimeObject* canvas, CanvasEvent event);

// The canvas's pane is closing: the Graphics object it handed out keeps its
// place in the object but loses its native context, so that drawing through it
// later does nothing.
void DetachCanvasGraphics(RuntimeObject* canvas);

bool IsEmbeddedWindowControl(RuntimeObject* o);
// A new EmbeddedWindowControl (one reference, the caller's) standing for the container.
RuntimeObject* NewEmbeddedWindowControl(RuntimeObject* container);
// The container window the control stands for; nil for other objects.
RuntimeObject* EmbeddedWindowOf(RuntimeObject* control);
// The container is going away: the control no longer stands for it.
void ForgetEmbeddedWindow(RuntimeObject* control);

extern "C" {
void CanvasCreatePane(RuntimeObject* canvas);
void RuntimeCanvasInitializer(RuntimeObject* canvas);
void RuntimeCanvasDestructor(RuntimeObject* canvas);
void canvasBackdropSetter(RuntimeObject* canvas, int32_t, RuntimeObject* picture);
RuntimeObject* canvasGraphicsGetter(RuntimeObject* canvas, int32_t);
void canvasScroll(RuntimeObject* canvas, int32_t dx, int32_t dy, int32_t left, int32_t top, int32_t width,
                  int32_t height, int32_t moveControls);
void EmbeddedWindowControlInitializer(RuntimeObject* control);
void EmbeddedWindowControlFinalizer(RuntimeObject* control);

// The inherited events of an embedded window control, handed to its template window.
void ewcOpen(RuntimeObject* control);
void ewcClose(RuntimeObject* control);
void ewcMouseMove(RuntimeObject* control, int32_t x, int32_t y);
void ewcMouseEnter(RuntimeObject* control);
void ewcMouseExit(RuntimeObject* control);
void ewcDropObject(RuntimeObject* control, RuntimeObject* item, int32_t action);
int32_t ewcMouseWheel(RuntimeObject* control, int32_t x, int32_t y, int32_t dx, int32_t dy);
void ewcPaint(RuntimeObject* control, RuntimeObject* graphics);
int32_t ewcMouseDown(RuntimeObject* control, int32_t x, int32_t y);
void ewcMouseDrag(RuntimeObject* control, int32_t x, int32_t y);
void ewcMouseUp(RuntimeObject* control, int32_t x, int32_t y);
int32_t ewcKeyDown(RuntimeObject* control, stringStorage* key);
void ewcGotFocus(RuntimeObject* control);
void ewcLostFocus(RuntimeObject* control);
void ewcEnableMenuItems(RuntimeObject* control);
}
