// MDIWindow, the frame window of multiple-document platforms: none exists on
// this desktop, so the class keeps what it is given and does nothing else; and
// DockItem, the inert dock icon of another platform, the type of the Window's and the application's DockItem.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/support/VQToolbox.h"

struct MDIWindowObject {
  RuntimeObject header;
  VQ::Rect bounds;
  uint8_t reserved32[8];
  int16_t minWidth, minHeight, maxWidth, maxHeight;
  uint8_t visible;
  uint8_t unused49[3];
  int32_t handle;  // never set
};

constexpr int32_t kMDIWindowInstanceSize = 56;

#if defined(__i386__)
static_assert(offsetof(MDIWindowObject, minWidth) == 40 && offsetof(MDIWindowObject, visible) == 48 &&
                  offsetof(MDIWindowObject, handle) == 52 && sizeof(MDIWindowObject) == kMDIWindowInstanceSize,
              "MDIWindow fields");
#endif

ObjectDefinition* GetMDIWindowDefinition();
ObjectDefinition* GetDockItemDefinition();

extern "C" {
void MDIWindowConstructor(RuntimeObject* window);
void MDIWindowDestructor(RuntimeObject* window);
int32_t MDIWindowPosGetter(RuntimeObject* window, int32_t selector);
void MDIWindowPosSetter(RuntimeObject* window, int32_t selector, int32_t value);
stringStorage* MDIWindowTitleGetter(RuntimeObject* window, int32_t);
void MDIWindowTitleSetter(RuntimeObject* window, int32_t, stringStorage* title);
int32_t MDIWindowVisibleGetter(RuntimeObject* window, int32_t);
void MDIWindowVisibleSetter(RuntimeObject* window, int32_t, int32_t value);
int32_t MDIWindowHandleGetter(RuntimeObject* window, int32_t);
void MDIWindowMaximize(RuntimeObject* window);
void MDIWindowMinimize(RuntimeObject* window);
void MDIWindowRestore(RuntimeObject* window);
}
