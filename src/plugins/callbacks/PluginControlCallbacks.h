// The plug-in callbacks on controls and windows: a control's name, bounds,
// states, drawing context, focus, widget, parent and window, and a window's
// GTK window. A control without a pane answers from its own fields where it has
// them, otherwise the neutral value; a nil control or window is reported and
// answers the neutral value too. Nothing here raises.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/support/VQToolbox.h"

extern "C" {
stringStorage* VORNGetControlName(RuntimeObject* control) noexcept;
void GetControlBounds(RuntimeObject* control, VQ::Rect* out) noexcept;
int32_t GetControlVisible(RuntimeObject* control) noexcept;
void SetControlVisible(RuntimeObject* control, int32_t visible) noexcept;
int32_t GetTabPanelVisible(RuntimeObject* control) noexcept;
int32_t VORNGetControlEnabled(RuntimeObject* control) noexcept;
RuntimeObject* VORNGetControlGraphics(RuntimeObject* control) noexcept;
void VORNInvalidateControl(RuntimeObject* control) noexcept;
void VORNInvalidateControlRect(RuntimeObject* control, int32_t left, int32_t top, int32_t right,
                               int32_t bottom) noexcept;
int32_t VORNGetControlFocus(RuntimeObject* control) noexcept;
void VORNSetControlFocus(RuntimeObject* control, int32_t focus) noexcept;
void* VORNGetControlHandle(RuntimeObject* control) noexcept;
RuntimeObject* VORNGetControlParent(RuntimeObject* control) noexcept;
RuntimeObject* getControlWindow(RuntimeObject* control) noexcept;
void* VORNGetWindowHandle(RuntimeObject* window) noexcept;
int32_t VORNIsHIViewWindow(RuntimeObject* window) noexcept;
void VORNSetAccelerator(RuntimeObject* control, stringStorage* accelerator) noexcept;
}
