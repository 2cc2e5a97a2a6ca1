// The language's Window and ContainerControl classes: their definitions, the
// life of a window object (creation, Open, the implicit instances, the
// finalizer) and the entry points of their members. Every entry point takes the
// window object first; property setters take (object, parameter, value) and
// getters (object, parameter). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/objects/ObjectDefinition.h"
#include "windows/views/WindowObject.h"

class RuntimeViewWindow;

ObjectDefinition* GetWindowDefinition();
ObjectDefinition* GetContainerControlDefinition();
// A container window's handler of its GotFocus (or LostFocus) event; nil without one.
void* ContainerFocusEventHandler(RuntimeObject* container, bool gotFocus);

bool IsWindowObject(RuntimeObject* o);
bool IsContainerControl(RuntimeObject* o);
// The control that stands for a container in its host when the container has
// no native window of its own; nil otherwise (and for nil).
RuntimeObject* EmbeddingControlOf(RuntimeObject* window);

// The entries of the window's control map, each counted until UnlockAll.
std::vector<RuntimeObject*> LockedEntries(RuntimeObject* window);
void UnlockAll(const std::vector<RuntimeObject*>& entries);
// Fires Open for the window's contents in insertion order (a container's
// contents, recursively, before the container's following siblings), then the
// window's own Open.
void FireWindowOpenEvents(RuntimeObject* window);
// Applies the embedding control's Enabled, Visible and bounds to its pane again.
void ReapplyEmbeddingState(RuntimeObject* container);
// Removes the window's entry from the implicit-window map when it holds this
// very object, and lets go of the map's reference.
void ForgetImplicitWindow(RuntimeObject* window);
// Takes the cached Graphics object's context away while the native window that
// it draws into still exists, and lets go of the object; one the application
// kept then draws nothing, and the next read of Graphics makes a new one.
void ReleaseWindowGraphics(WindowObject* w);

extern "C" {
// Class services.
void RuntimeCreateWindow(RuntimeObject* window);
void RuntimeViewDestructor(RuntimeObject* window);
void WindowDefaultConstructor(RuntimeObject* window);
RuntimeObject* RuntimeGetImplicitWindow(stringStorage* name);

// Showing, hiding, closing and modal runs.
void RuntimeShowWindow(RuntimeObject* window);
void RuntimeHideWindow(RuntimeObject* window);
void RuntimeShowAsWindow(RuntimeObject* window);
void RuntimeCloseWindow(RuntimeObject* window);
void RuntimeShowModal(RuntimeObject* window);
void RuntimeShowWithinWindow(RuntimeObject* window, RuntimeObject* parent, int32_t facing);
void RuntimeShowModalWithinWindow(RuntimeObject* window, RuntimeObject* parent);

// Plain fields.
stringStorage* windowTitleGetter(RuntimeObject* window, int32_t);
void windowTitleSetter(RuntimeObject* window, int32_t, stringStorage* title);
RuntimeObject* windowBackdropGetter(RuntimeObject* window, int32_t);
void windowBackdropSetter(RuntimeObject* window, int32_t, RuntimeObject* picture);
uint32_t windowBackColorGetter(RuntimeObject* window, int32_t);
void windowBackColorSetter(RuntimeObject* window, int32_t, uint32_t colour);
int32_t windowHasBackColorGetter(RuntimeObject* window, int32_t);
void windowHasBackColorSetter(RuntimeObject* window, int32_t, int32_t value);
int32_t windowFrameGetter(RuntimeObject* window, int32_t);
void windowFrameSetter(RuntimeObject* window, int32_t, int32_t value);
int32_t windowPlacementGetter(RuntimeObject* window, int32_t);
void windowPlacementSetter(RuntimeObject* window, int32_t, int32_t value);
int32_t windowCloseBoxGetter(RuntimeObject* window, int32_t);
void windowCloseBoxSetter(RuntimeObject* window, int32_t, int32_t value);
int32_t windowGrowIconGetter(RuntimeObject* window, int32_t);
void windowGrowIconSetter(RuntimeObject* window, int32_t, int32_t value);
int32_t windowZoomIconGetter(RuntimeObject* window, int32_t);
void windowZoomIconSetter(RuntimeObject* window, int32_t, int32_t value);

// Properties that act on the native window.
int32_t WindowVisibleGetter(RuntimeObject* window, int32_t);
void WindowVisibleSetter(RuntimeObject* window, int32_t, int32_t value);
int32_t windowPosGetter(RuntimeObject* window, int32_t selector);
void windowPosSetter(RuntimeObject* window, int32_t selector, int32_t value);
int32_t windowFullScreenGetter(RuntimeObject* window, int32_t);
void windowFullScreenSetter(RuntimeObject* window, int32_t, int32_t value);
int32_t windowMenusVisibleGetter(RuntimeObject* window, int32_t);
void windowMenusVisibleSetter(RuntimeObject* window, int32_t, int32_t value);
int32_t windowLiveResizeGetter(RuntimeObject* window, int32_t);
void windowLiveResizeSetter(RuntimeObject* window, int32_t, int32_t value);
RuntimeObject* windowGraphicsGetter(RuntimeObject* window, int32_t);
void windowBalloonHelpSetter(RuntimeObject* window, int32_t, stringStorage* text);
int32_t windowMinMaxWidthHeightGetter(RuntimeObject* window, int32_t selector);
void windowMinMaxWidthHeightSetter(RuntimeObject* window, int32_t selector, int32_t value);
void formMouseCursorSetter(RuntimeObject* window, int32_t, RuntimeObject* cursor);
int32_t windowControlCountGetter(RuntimeObject* window, int32_t);
int32_t windowMouseXGetter(RuntimeObject* window, int32_t);
int32_t windowMouseYGetter(RuntimeObject* window, int32_t);
int32_t windowWindowPtrGetter(RuntimeObject* window, int32_t);
int32_t windowHWNDGetter(RuntimeObject* window, int32_t);
int32_t getterWinHWND(RuntimeObject* window, int32_t);
intptr_t WindowHandleGetter(RuntimeObject* window, int32_t);
RuntimeObject* WindowDockItemGetter(RuntimeObject* window, int32_t);
RuntimeObject* WindowMenuBarGetter(RuntimeObject* window, int32_t);
void WindowMenuBarSetter(RuntimeObject* window, int32_t, RuntimeObject* menuBar);
RuntimeObject* WindowFocusGetter(RuntimeObject* window, int32_t);
void WindowFocusSetter(RuntimeObject* window, int32_t, RuntimeObject* control);

// Methods.
void WindowAddControl(RuntimeObject* window, stringStorage* name, RuntimeObject* object);
void WindowAddMenuHandler(RuntimeObject* window, stringStorage* name, void* handler);
RuntimeObject* WindowAllocateObject(RuntimeObject* window, RuntimeClass* cls);
RuntimeObject* windowControl(RuntimeObject* window, int32_t index);
int32_t WindowGetObjectCount(RuntimeObject* window);
RuntimeObject* WindowGetObject(RuntimeObject* window, int32_t index);
stringStorage* WindowGetObjectName(RuntimeObject* window, int32_t index);
void WindowMove(RuntimeObject* window, int32_t left, int32_t top, int32_t width, int32_t height);
void WindowMaximize(RuntimeObject* window);
void WindowMinimize(RuntimeObject* window);
void WindowRestore(RuntimeObject* window);
void formSetFocus(RuntimeObject* window);
intptr_t WindowToWindowPtr(RuntimeObject* window);
void formRefresh(RuntimeObject* window, int32_t eraseBackground);
void formRefreshRect(RuntimeObject* window, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t eraseBackground);
void WindowForceUpdateFrontBuffer(RuntimeObject* window);
void formDrawInto(RuntimeObject* window, RuntimeObject* g, int32_t x, int32_t y, int32_t asActive);
void formDrawBackground(RuntimeObject* window, RuntimeObject* g, int32_t x, int32_t y, int32_t width,
                        int32_t height, int32_t srcLeft, int32_t srcTop);
int32_t FireConstructContextualMenu(RuntimeObject* window, RuntimeObject* base, int32_t x, int32_t y);
int32_t FireContextualMenuAction(RuntimeObject* window, RuntimeObject* hitItem);

// ContainerControl: embedding and the members that pass through to the embedding control.
void EmbedWithin(RuntimeObject* container, RuntimeObject* window, int32_t left, int32_t top, int32_t width,
                 int32_t height);
void EmbedWithinControl(RuntimeObject* container, RuntimeObject* control, int32_t left, int32_t top, int32_t width,
                        int32_t height);
void EmbedWithinPanel(RuntimeObject* container, RuntimeObject* panel, int32_t page, int32_t left, int32_t top,
                      int32_t width, int32_t height);
void eWindowInitialParentSetter(RuntimeObject* container, int32_t, stringStorage* name);
int32_t eWindowIntPassThroughGetter(RuntimeObject* container, int32_t offset);
int32_t eWindowBoolPassThroughGetter(RuntimeObject* container, int32_t offset);
void eWindowBoolPassThroughSetter(RuntimeObject* container, int32_t offset, int32_t value);
stringStorage* eWindowStringPassThroughGetter(RuntimeObject* container, int32_t offset);
void eWindowTabPanelIndexSetter(RuntimeObject* container, int32_t, int32_t value);
RuntimeObject* eWindowParentGetter(RuntimeObject* container, int32_t);
void eWindowParentSetter(RuntimeObject* container, int32_t, RuntimeObject* parent);
RuntimeObject* eWindowContainingWindowGettter(RuntimeObject* container, int32_t);
RuntimeObject* eWindowControlGetter(RuntimeObject* container, int32_t);
int32_t eWindowEnabledGetter(RuntimeObject* container, int32_t);
void eWindowEnabledSetter(RuntimeObject* container, int32_t, int32_t value);
void eWindowAutoDeactivateSetter(RuntimeObject* container, int32_t, int32_t value);
void eWindowHelpTagSetter(RuntimeObject* container, int32_t, stringStorage* text);
void eWindowDisabledBalloonHelpSetter(RuntimeObject* container, int32_t, stringStorage* text);
}
