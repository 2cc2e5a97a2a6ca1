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
  void* nativeWindow;
  RuntimeObject* window;
  RuntimeObject* mouseCursor;
  stringStorage* balloonHelp;
  stringStorage* disabledBalloonHelp;
  stringStorage* helpTag;
  void* menuHandlers;
  RuntimeObject* referencedControl;
};

#if defined(__i386__)
static_assert(offsetof(ControlObject, pane) == 56, "control pane field");
static_assert(offsetof(ControlObject, tabPanelIndex) == 68, "control TabPanelIndex field");
static_assert(offsetof(ControlObject, lockLeft) == 78, "control lock fields");
static_assert(offsetof(ControlObject, bounds) == 82, "control bounds field");
static_assert(offsetof(ControlObject, nativeWindow) == 92, "control native window field");
static_assert(sizeof(ControlObject) == 124, "control object size");
#endif
