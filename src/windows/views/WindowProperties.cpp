// The window object's properties: the plain fields, and those that act on the
// native window when there is one or, for a container without one, on the
// control that embeds it.
#include <gtk/gtk.h>

#include "graphics/language/GraphicsObject.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/strings/RuntimeStringFoundation.h"
#include "windows/controls/CanvasClasses.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlTree.h"
#include "windows/views/MenuBarSeams.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/window/WindowList.h"

namespace {

constexpr const char* kSource = "RuntimeWindow";

WindowObject* W(RuntimeObject* o) { return AsWindowObject(o); }

// The native window, or nil (also for nil).
RuntimeViewWindow* Native(RuntimeObject* o) { return o ? W(o)->imp : nullptr; }

// The new string gains its reference before the old one loses its own. If both are the same string
// and the field holds the last reference, the reverse order would free it before it is stored
// again.
void StoreString(stringStorage*& field, stringStorage* value) {
  stringStorage::AddReference(value);
  stringStorage::RemoveReference(field);
  field = value;
}

// The position in this table is the selector the accessors receive: 0 minimum width, 1 minimum
// height, 2 maximum width, 3 maximum height. Reordering it changes what each property reads and
// writes.
int16_t WindowObject::*const kSizeLimits[] = {&WindowObject::minWidth, &WindowObject::minHeight,
                                              &WindowObject::maxWidth, &WindowObject::maxHeight};

// A native window answers for itself. Without one the stored flag is the answer, also for an
// embedded container, whose control is not asked.
__attribute__((noinline)) int32_t VisibleGetterWork(RuntimeObject* o) {
  if (!o) return 0;
  return W(o)->imp ? W(o)->imp->IsVisible() : W(o)->visible;
}

__attribute__((noinline)) void VisibleSetterWork(RuntimeObject* o, int32_t value) {
  if (!o) {
    ReportFailedAssertion(kSource, 311, "view");
    return;
  }
  // The flag is written even when a native window exists, because CollectVisibleWindows reads the
  // field and not the window's own state.
  W(o)->visible = value ? 1 : 0;
  if (RuntimeViewWindow* view = W(o)->imp) {
    if (value)
      view->Show();
    else
      HideWindow(view);
  } else if (W(o)->embeddedWindowControl) {
    ControlVisibleSetter(W(o)->embeddedWindowControl, 0, value ? 1 : 0);
  }
}

__attribute__((noinline)) void TitleSetterWork(RuntimeObject* o, stringStorage* title) {
  if (!o) {
    ReportFailedAssertion(kSource, 1189, "view", "Trying to set the window's title, but there was no window");
    return;
  }
  // Storing comes first and does not depend on a native window, so a title set early is kept. An
  // embedded container only stores it; nothing is passed to its control.
  StoreString(W(o)->title, title);
  if (RuntimeViewWindow* view = W(o)->imp) {
    string text(title);
    view->SetTitle(text);
  }
}

__attribute__((noinline)) void BackdropSetterWork(RuntimeObject* o, RuntimeObject* picture) {
  if (!o) return;
  // The field owns a reference to its picture, so the references are exchanged while the field
  // still names the old one.
  RuntimeLockUnlockObjects(picture, W(o)->backdrop);
  W(o)->backdrop = picture;
  if (RuntimeViewWindow* view = W(o)->imp)
    view->Invalidate(true);
  else if (RuntimeObject* e = W(o)->embeddedWindowControl)
    canvasBackdropSetter(e, 0, picture);
}

// With a native window the Graphics object is made on first use and cached, so later calls return
// the same one. The field keeps the creating reference until the window closes, and the caller
// gets a further one. For an embedded container the canvas getter's result is passed on without
// another lock.
__attribute__((noinline)) RuntimeObject* GraphicsGetterWork(RuntimeObject* o) {
  if (!o) return nullptr;
  WindowObject* w = W(o);
  if (!w->imp) return w->embeddedWindowControl ? canvasGraphicsGetter(w->embeddedWindowControl, 0) : nullptr;
  if (!w->graphics) w->graphics = NewGraphicsObject(w->imp->NewGraphics());
  RuntimeLockObject(w->graphics);
  return w->graphics;
}

__attribute__((noinline)) void HasBackColorSetterWork(RuntimeObject* o, int32_t value) {
  if (!o) return;
  WindowObject* w = W(o);
  w->hasBackColor = value ? 1 : 0;
  RuntimeViewWindow* view = w->imp;
  if (!view) return;
  // The stored colour survives being switched off, so switching on again uses the last colour
  // assigned, even one assigned in between. Switching off repaints only if the native window
  // really had a colour.
  if (value) {
    view->SetBackColor(w->backColor);
  } else if (view->HasBackColor()) {
    view->ClearBackColor();
    view->Invalidate(true);
  }
}

__attribute__((noinline)) void BackColorSetterWork(RuntimeObject* o, uint32_t colour) {
  if (!o) return;
  W(o)->backColor = colour;
  // While the colour is switched off it is only remembered; HasBackColorSetterWork hands it to the
  // native window later.
  if (W(o)->hasBackColor && W(o)->imp) W(o)->imp->SetBackColor(colour);
}

__attribute__((noinline)) void BalloonHelpSetterWork(RuntimeObject* o, stringStorage* text) {
  if (!o) return;
  StoreString(W(o)->balloonHelp, text);
  if (RuntimeViewWindow* view = W(o)->imp)
    view->SetBalloonHelp(string(text));
  else if (RuntimeObject* e = W(o)->embeddedWindowControl)
    controlBalloonHelpSetter(e, 104, text);
}

__attribute__((noinline)) int32_t SizeLimitGetterWork(RuntimeObject* o, int32_t selector) {
  if (!o) {
    ReportFailedAssertion(kSource, 1001, "window");
    return 0;
  }
  // The range check guards the table: selector 2 reads the maximum width, while -1 or 4 gives 0
  // without touching it.
  return selector >= 0 && selector < 4 ? W(o)->*kSizeLimits[selector] : 0;
}

__attribute__((noinline)) void SizeLimitSetterWork(RuntimeObject* o, int32_t selector, int32_t value) {
  if (!o) {
    ReportFailedAssertion(kSource, 965, "window");
    return;
  }
  // The fields are 16 bits wide, so values from -32768 to 32767 read back unchanged. A selector
  // outside 0 to 3 is ignored, and only the field changes here, not the native window.
  if (selector >= 0 && selector < 4) W(o)->*kSizeLimits[selector] = int16_t(value);
}

__attribute__((noinline)) void MouseCursorSetterWork(RuntimeObject* o, RuntimeObject* cursor) {
  if (!o) return;
  RuntimeLockUnlockObjects(cursor, W(o)->mouseCursor);
  W(o)->mouseCursor = cursor;
  if (RuntimeViewWindow* view = W(o)->imp) {
    view->SetMouseCursor(cursor);
    // The refresh comes after the new cursor is in place, so that it works from the new one and
    // not the old.
    RefreshMouseCursor();
  } else if (RuntimeObject* e = W(o)->embeddedWindowControl) {
    controlMouseCursorSetter(e, 0, cursor);
  }
}

// Counts the entries of this window's own control map. Controls of an embedded window are in that
// window's map and are not included.
__attribute__((noinline)) int32_t ControlCountWork(RuntimeObject* o) {
  return int32_t(ControlsOfMap(WindowControlMap(o)).size());
}

__attribute__((noinline)) int32_t MouseWork(RuntimeObject* o, bool horizontal) {
  if (!o) return 0;
  if (RuntimeViewWindow* view = W(o)->imp) {
    int v = 0, h = 0;
    // The vertical coordinate comes first in this call. Swapping the arguments would exchange
    // MouseX and MouseY.
    GetMouseInWindowContent(view, &v, &h);
    return horizontal ? h : v;
  }
  if (RuntimeObject* e = W(o)->embeddedWindowControl)
    return horizontal ? controlMouseXGetter(e, 0) : controlMouseYGetter(e, 0);
  return 0;
}

__attribute__((noinline)) RuntimeObject* DockItemWork(RuntimeObject* o) {
  if (!o) ReportFailedAssertion(kSource, 1544, "win");
  return nullptr;
}

__attribute__((noinline)) int32_t LiveResizeGetterWork(RuntimeObject* o) {
  if (!o) {
    ReportFailedAssertion(kSource, 895, "window");
    return 0;
  }
  // The stored wish is visible only without a native window. Set to 1 before opening, it reads 0
  // while the window is open and 1 again after closing, since the setter leaves it alone in
  // between.
  return W(o)->imp ? 0 : W(o)->liveResize;
}

__attribute__((noinline)) void LiveResizeSetterWork(RuntimeObject* o, int32_t value) {
  if (!o) {
    ReportFailedAssertion(kSource, 917, "window");
    return;
  }
  if (!W(o)->imp) W(o)->liveResize = value ? 1 : 0;
}

__attribute__((noinline)) void MenusVisibleSetterWork(RuntimeObject* o, int32_t value) {
  if (!o) return;
  // Reduced to 0 or 1 before the comparison, so setting 5 when the flag is already 1 counts as no
  // change.
  uint8_t flag = value ? 1 : 0;
  if (W(o)->menuBarVisible == flag) return;
  W(o)->menuBarVisible = flag;
  // Only the front window's flag affects the menu bar at once. For other windows it is just
  // stored; TryCloseWindow consults it when such a window is in front after a close.
  if (!W(o)->imp || static_cast<Window*>(W(o)->imp) != GetFrontWindow()) return;
  if (flag)
    ShowMenuBar();
  else
    HideMenuBar();
}

__attribute__((noinline)) void MenuBarSetterWork(RuntimeObject* o, RuntimeObject* menuBar) {
  if (!o) {
    ReportFailedAssertion(kSource, 1052, "window");
    return;
  }
  // Unlike the nil window above, a missing application object does not end the setter: the menu
  // bar is still stored below.
  if (!gRuntimeGlobals.gApplicationObject)
    ReportFailedAssertion(kSource, 1053, "gApplicationObject",
                          "You don't have an application object and we're expecting one");
  RuntimeLockUnlockObjects(menuBar, W(o)->menuBar);
  // Must be stored before the installation, which is given only the window. With no native window
  // a menu bar is just kept, while nil detaches the clone in either case.
  W(o)->menuBar = menuBar;
  if (!menuBar)
    DetachMenuBarClone(W(o));
  else if (W(o)->imp)
    InstallWindowMenuBar(o);
}

__attribute__((noinline)) RuntimeObject* MenuBarGetterWork(RuntimeObject* o) {
  if (!o) {
    ReportFailedAssertion(kSource, 1033, "window");
    return nullptr;
  }
  RuntimeLockObject(W(o)->menuBar);
  return W(o)->menuBar;
}

// Asks for the focused pane of the whole program, so the control may belong to a different window
// than the one whose property is read. A pane without a control gives nil; otherwise the caller
// receives its own reference.
__attribute__((noinline)) RuntimeObject* FocusGetterWork() {
  SubPane* pane = GetFocusPane();
  ControlObject* c = pane ? pane->RunControl() : nullptr;
  if (!c) return nullptr;
  RuntimeLockObject(&c->header);
  return &c->header;
}

__attribute__((noinline)) void FocusSetterWork(RuntimeObject* o, RuntimeObject* control) {
  // Assigning nil takes the focus away from the controls by giving it to the window itself.
  if (!control) {
    formSetFocus(o);
    return;
  }
  // An object that is not a control, or a control whose pane has not been made, is ignored
  // silently. The control's window is not compared with this one.
  if (IsControlObject(control) && AsControl(control)->pane) SetFocusPane(AsControl(control)->pane);
}

__attribute__((noinline)) void SetFocusWork(RuntimeObject* o) {
  if (!o) return;
  if (RuntimeViewWindow* view = W(o)->imp) {
    SetFocusPane(view);
    // GTK keeps a focus widget of its own; passing null clears it, so that no widget goes on
    // receiving keys after the focus has moved to the window.
    if (GtkWindow* gtk = view->GetGtkWindow()) gtk_window_set_focus(gtk, nullptr);
  } else if (RuntimeObject* e = W(o)->embeddedWindowControl) {
    RuntimeSetFocus(e);
  }
}

}  // namespace

extern "C" {

stringStorage* windowTitleGetter(RuntimeObject* window, int32_t) {
  // Returns the stored title with a reference for the caller; the native window is not asked.
  return window ? RuntimeLockString(W(window)->title) : nullptr;
}
void windowTitleSetter(RuntimeObject* window, int32_t, stringStorage* title) { TitleSetterWork(window, title); }
RuntimeObject* windowBackdropGetter(RuntimeObject* window, int32_t) {
  if (!window) return nullptr;
  RuntimeLockObject(W(window)->backdrop);
  return W(window)->backdrop;
}
void windowBackdropSetter(RuntimeObject* window, int32_t, RuntimeObject* picture) {
  BackdropSetterWork(window, picture);
}
// Gives the stored colour even while HasBackColor is off.
uint32_t windowBackColorGetter(RuntimeObject* window, int32_t) { return window ? W(window)->backColor : 0; }
void windowBackColorSetter(RuntimeObject* window, int32_t, uint32_t colour) { BackColorSetterWork(window, colour); }
int32_t windowHasBackColorGetter(RuntimeObject* window, int32_t) { return window ? W(window)->hasBackColor : 0; }
void windowHasBackColorSetter(RuntimeObject* window, int32_t, int32_t value) { HasBackColorSetterWork(window, value); }
int32_t windowFrameGetter(RuntimeObject* window, int32_t) { return window ? W(window)->frame : 0; }
void windowFrameSetter(RuntimeObject* window, int32_t, int32_t value) {
  // Only stored: CreateWindowImp reads the frame when it makes the native window and returns early
  // if one exists, so a later change does not reshape an open window.
  if (window) W(window)->frame = value;
}
int32_t windowPlacementGetter(RuntimeObject* window, int32_t) { return window ? W(window)->placement : 0; }
void windowPlacementSetter(RuntimeObject* window, int32_t, int32_t value) {
  // 0 lets the frame decide: with frame 1, CreateWindowImp uses placement 2. Any other value takes
  // precedence over the frame's default.
  if (window) W(window)->placement = value;
}
int32_t windowCloseBoxGetter(RuntimeObject* window, int32_t) { return window ? W(window)->closeButton : 0; }
void windowCloseBoxSetter(RuntimeObject* window, int32_t, int32_t value) {
  if (window) W(window)->closeButton = value ? 1 : 0;
}
int32_t windowGrowIconGetter(RuntimeObject* window, int32_t) { return window ? W(window)->resizeable : 0; }
void windowGrowIconSetter(RuntimeObject* window, int32_t, int32_t value) {
  if (window) W(window)->resizeable = value ? 1 : 0;
}
int32_t windowZoomIconGetter(RuntimeObject* window, int32_t) { return window ? W(window)->maximizeButton : 0; }
void windowZoomIconSetter(RuntimeObject* window, int32_t, int32_t value) {
  if (window) W(window)->maximizeButton = value ? 1 : 0;
}

int32_t WindowVisibleGetter(RuntimeObject* window, int32_t) { return VisibleGetterWork(window); }
void WindowVisibleSetter(RuntimeObject* window, int32_t, int32_t value) { VisibleSetterWork(window, value); }
int32_t windowMenusVisibleGetter(RuntimeObject* window, int32_t) { return window ? W(window)->menuBarVisible : 0; }
void windowMenusVisibleSetter(RuntimeObject* window, int32_t, int32_t value) { MenusVisibleSetterWork(window, value); }
int32_t windowLiveResizeGetter(RuntimeObject* window, int32_t) { return LiveResizeGetterWork(window); }
void windowLiveResizeSetter(RuntimeObject* window, int32_t, int32_t value) { LiveResizeSetterWork(window, value); }
RuntimeObject* windowGraphicsGetter(RuntimeObject* window, int32_t) { return GraphicsGetterWork(window); }
void windowBalloonHelpSetter(RuntimeObject* window, int32_t, stringStorage* text) {
  BalloonHelpSetterWork(window, text);
}
// Here the second parameter matters: one accessor pair serves four properties, and the selector
// picks the field.
int32_t windowMinMaxWidthHeightGetter(RuntimeObject* window, int32_t selector) {
  return SizeLimitGetterWork(window, selector);
}
void windowMinMaxWidthHeightSetter(RuntimeObject* window, int32_t selector, int32_t value) {
  SizeLimitSetterWork(window, selector, value);
}
void formMouseCursorSetter(RuntimeObject* window, int32_t, RuntimeObject* cursor) {
  MouseCursorSetterWork(window, cursor);
}
int32_t windowControlCountGetter(RuntimeObject* window, int32_t) { return ControlCountWork(window); }
int32_t windowMouseXGetter(RuntimeObject* window, int32_t) { return MouseWork(window, true); }
int32_t windowMouseYGetter(RuntimeObject* window, int32_t) { return MouseWork(window, false); }
int32_t windowWindowPtrGetter(RuntimeObject*, int32_t) { return 0; }
int32_t windowHWNDGetter(RuntimeObject*, int32_t) { return 0; }
int32_t getterWinHWND(RuntimeObject*, int32_t) { return 0; }
intptr_t WindowHandleGetter(RuntimeObject* window, int32_t) {
  RuntimeViewWindow* view = Native(window);
  // The GtkWindow pointer as an integer, without a reference taken for the caller. An embedded
  // container gives 0, having no native window of its own.
  return view ? reinterpret_cast<intptr_t>(view->GetGtkWindow()) : 0;
}
RuntimeObject* WindowDockItemGetter(RuntimeObject* window, int32_t) { return DockItemWork(window); }
RuntimeObject* WindowMenuBarGetter(RuntimeObject* window, int32_t) { return MenuBarGetterWork(window); }
void WindowMenuBarSetter(RuntimeObject* window, int32_t, RuntimeObject* menuBar) { MenuBarSetterWork(window, menuBar); }
// The window argument is unused, since the focus is looked up for the program and not per window.
RuntimeObject* WindowFocusGetter(RuntimeObject*, int32_t) { return FocusGetterWork(); }
void WindowFocusSetter(RuntimeObject* window, int32_t, RuntimeObject* control) { FocusSetterWork(window, control); }
void formSetFocus(RuntimeObject* window) { SetFocusWork(window); }
intptr_t WindowToWindowPtr(RuntimeObject* window) { return WindowHandleGetter(window, 0); }

}  // extern "C"
