// Stand-ins for the Canvas class of the controls and for EmbeddedWindowControl,
// the Canvas that stands for an embedded container window in its host: the
// fields other parts read by offset (AcceptFocus at 136, the embedded window at
// 140), the Backdrop and Graphics of a canvas, and its Scroll.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

struct CanvasObject {
  ControlObject control;
  RuntimeObject* backdrop;  // Picture, counted
  RuntimeObject* graphics;  // the cached Graphics over the pane, counted
  int32_t reserved132;
  uint8_t acceptFocus;
  uint8_t acceptTabs;
  uint8_t useFocusRing;
  uint8_t eraseBackground;
};

struct EmbeddedWindowControlObject {
  CanvasObject canvas;
  RuntimeObject* embeddedWindow;  // the container window object; not counted (it counts itself)
};

constexpr int32_t kCanvasInstanceSize = 140;
constexpr int32_t kEmbeddedWindowControlInstanceSize = 144;

#if defined(__i386__)
static_assert(offsetof(CanvasObject, acceptFocus) == 136 && sizeof(CanvasObject) == kCanvasInstanceSize,
              "canvas AcceptFocus and size");
static_assert(offsetof(EmbeddedWindowControlObject, embeddedWindow) == 140 &&
                  sizeof(EmbeddedWindowControlObject) == kEmbeddedWindowControlInstanceSize,
              "embedded window control field and size");
#endif

ObjectDefinition* GetCanvasDefinition();
ObjectDefinition* GetEmbeddedWindowControlDefinition();

bool IsEmbeddedWindowControl(RuntimeObject* o);
// A new EmbeddedWindowControl (one reference, the caller's) standing for the container.
RuntimeObject* NewEmbeddedWindowControl(RuntimeObject* container);
// The container window the control stands for; nil for other objects.
RuntimeObject* EmbeddedWindowOf(RuntimeObject* control);
// The container is going away: the control no longer stands for it.
void ForgetEmbeddedWindow(RuntimeObject* control);

extern "C" {
void CanvasCreatePane(RuntimeObject* canvas);
void RuntimeCanvasDestructor(RuntimeObject* canvas);
void canvasBackdropSetter(RuntimeObject* canvas, int32_t, RuntimeObject* picture);
RuntimeObject* canvasGraphicsGetter(RuntimeObject* canvas, int32_t);
void canvasScroll(RuntimeObject* canvas, int32_t dx, int32_t dy, int32_t left, int32_t top, int32_t width,
                  int32_t height, int32_t scrollControls);
void EmbeddedWindowControlInitializer(RuntimeObject* control);
void EmbeddedWindowControlFinalizer(RuntimeObject* control);
}
