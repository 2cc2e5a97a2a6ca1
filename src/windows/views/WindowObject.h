// The language window object: the record that compiled code, plug-ins and the
// runtime share (196 bytes in the i386 program; compiled subclasses place their
// fields from 196 on). The window class owns it; the window view reads and
// writes the fields it shows and fires the object's events.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/support/StringMap.h"
#include "runtime/support/VQToolbox.h"

class RuntimeViewWindow;

struct WindowObject {
  RuntimeObject header;
  uint8_t reserved24[28];
  uint8_t visible;          // the wish to be visible
  uint8_t closeButton;
  uint8_t resizeable;
  uint8_t maximizeButton;
  uint8_t minimizeButton;
  uint8_t composite;
  uint8_t liveResize;
  uint8_t unused59;
  RuntimeViewWindow* imp;   // the native window; nil before creation and after close
  RuntimeObject* graphics;  // counted
  VQ::Rect bounds;          // the content area
  VQ::Rect placedBounds;
  VQ::Rect savedBounds;
  stringStorage* title;
  RuntimeObject* backdrop;
  int32_t backdropHandle;
  int32_t frame;
  int32_t placement;
  uint32_t backColor;
  int16_t minWidth, minHeight, maxWidth, maxHeight;
  RuntimeObject* mouseCursor;
  stringStorage* balloonHelp;
  uint8_t hasBackColor;
  uint8_t menuBarVisible;
  uint8_t fullScreen;
  uint8_t fullScreenWish;
  stringStorage* floaterProcess;
  int32_t macProcId;
  StringMap<RuntimeObject*>* controls;  // key -> control (counted), in insertion order
  RuntimeObject* menuBar;
  void* menuBarClone;
  RuntimeObject* reservedObject;
  uint8_t initialControlsCreated;
  uint8_t unused161[3];
  StringMap<void*>* menuHandlers;
  uint8_t reserved168[12];
  RuntimeObject* embeddedWindowControl;
  RuntimeObject* embeddingWindow;
  uint8_t keyAndMenu;
  uint8_t unused189[3];
  stringStorage* initialParent;
};

constexpr int32_t kWindowInstanceSize = 196;

#if defined(__i386__)
static_assert(offsetof(WindowObject, visible) == 52 && offsetof(WindowObject, liveResize) == 58,
              "window flag bytes");
static_assert(offsetof(WindowObject, imp) == 60 && offsetof(WindowObject, bounds) == 68, "window mImp and bounds");
static_assert(offsetof(WindowObject, title) == 92 && offsetof(WindowObject, frame) == 104 &&
                  offsetof(WindowObject, placement) == 108 && offsetof(WindowObject, backColor) == 112,
              "window Title, Frame, Placement, BackColor");
static_assert(offsetof(WindowObject, minWidth) == 116 && offsetof(WindowObject, maxHeight) == 122, "size limits");
static_assert(offsetof(WindowObject, hasBackColor) == 132 && offsetof(WindowObject, macProcId) == 140,
              "window HasBackColor and MacProcId");
static_assert(offsetof(WindowObject, controls) == 144 && offsetof(WindowObject, menuBar) == 148 &&
                  offsetof(WindowObject, initialControlsCreated) == 160 &&
                  offsetof(WindowObject, menuHandlers) == 164,
              "window control map, MenuBar and menu handlers");
static_assert(offsetof(WindowObject, embeddedWindowControl) == 180 && offsetof(WindowObject, embeddingWindow) == 184 &&
                  offsetof(WindowObject, keyAndMenu) == 188 && offsetof(WindowObject, initialParent) == 192,
              "window embedding fields");
static_assert(sizeof(WindowObject) == kWindowInstanceSize, "window object size");
#endif

inline WindowObject* AsWindowObject(RuntimeObject* o) { return reinterpret_cast<WindowObject*>(o); }

// The window's events, in the order of its event table; every handler takes the
// window object first.
enum WindowEvent : int32_t {
  kWindowLayout,
  kWindowCreateControls,
  kWindowAddMenuHandlers,
  kWindowSetupBindings,
  kWindowOpen,
  kWindowClose,
  kWindowCancelClose,
  kWindowKeyDown,
  kWindowMouseMove,
  kWindowMouseEnter,
  kWindowMouseExit,
  kWindowPaint,
  kWindowMouseDown,
  kWindowMouseDrag,
  kWindowMouseUp,
  kWindowEnableMenuItems,
  kWindowResized,
  kWindowResizing,
  kWindowMoved,
  kWindowDropObject,
  kWindowActivate,
  kWindowDeactivate,
  kWindowMinimize,
  kWindowMaximize,
  kWindowRestore,
  kWindowMouseWheel,
  kWindowConstructContextualMenu,
  kWindowContextualMenuAction,
  kWindowDragEnter,
  kWindowDragExit,
  kWindowDragOver,
  kWindowEventCount
};
