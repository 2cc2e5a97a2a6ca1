// The fields every control language object shares after the object header, in
// the order compiled code, the generic accessors and the control classes read
// them (124 bytes in the i386 program). The panes read the locks and keep the
// bounds copy up to date; the control classes own the rest.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/support/VQToolbox.h"

class SubPane;

struct ControlObject {
  RuntimeObject header;
  int32_t unused24[6];
  RuntimeObject* initialParent;  // not counted
  int32_t unused52;
  SubPane* pane;                 // the native pane; nil until CreatePane and after Close
  stringStorage* name;
  int32_t index;                 // 0x80000000 outside a control array
  int32_t tabPanelIndex;         // page number + 1; 0 on no page
  uint8_t visible;
  uint8_t enabled;
  uint8_t autoDeactivate;
  uint8_t mouseInside;
  uint8_t madeByNew;
  uint8_t unused77;
  uint8_t lockLeft, lockTop, lockRight, lockBottom;
  VQ::Rect bounds;               // in the outermost window's content coordinates
  void* nativeWindow;            // the RuntimeViewWindow that shows the control
  RuntimeObject* window;
  RuntimeObject* mouseCursor;
  stringStorage* balloonHelp;
  stringStorage* disabledBalloonHelp;
  stringStorage* helpTag;
  void* menuHandlers;            // StringMap<void*>* from menu-item name to handler code
  RuntimeObject* referencedControl;  // not counted
};

// Index of a control outside a control array.
constexpr int32_t kNoControlIndex = int32_t(0x80000000u);

inline ControlObject* AsControl(RuntimeObject* o) { return reinterpret_cast<ControlObject*>(o); }

#if defined(__i386__)
static_assert(offsetof(ControlObject, initialParent) == 48, "control initial parent field");
static_assert(offsetof(ControlObject, pane) == 56, "control pane field");
static_assert(offsetof(ControlObject, name) == 60 && offsetof(ControlObject, index) == 64, "control Name and Index");
static_assert(offsetof(ControlObject, tabPanelIndex) == 68, "control TabPanelIndex field");
static_assert(offsetof(ControlObject, visible) == 72 && offsetof(ControlObject, enabled) == 73 &&
                  offsetof(ControlObject, autoDeactivate) == 74 && offsetof(ControlObject, mouseInside) == 75 &&
                  offsetof(ControlObject, madeByNew) == 76,
              "control flag bytes");
static_assert(offsetof(ControlObject, lockLeft) == 78 && offsetof(ControlObject, lockBottom) == 81,
              "control lock fields");
static_assert(offsetof(ControlObject, bounds) == 82, "control bounds field");
static_assert(offsetof(ControlObject, nativeWindow) == 92, "control native window field");
static_assert(offsetof(ControlObject, window) == 96 && offsetof(ControlObject, mouseCursor) == 100,
              "control window and cursor fields");
static_assert(offsetof(ControlObject, balloonHelp) == 104 && offsetof(ControlObject, disabledBalloonHelp) == 108 &&
                  offsetof(ControlObject, helpTag) == 112,
              "control help texts");
static_assert(offsetof(ControlObject, menuHandlers) == 116 && offsetof(ControlObject, referencedControl) == 120,
              "control menu handlers and referenced control");
static_assert(sizeof(ControlObject) == 124, "control object size");
#endif
