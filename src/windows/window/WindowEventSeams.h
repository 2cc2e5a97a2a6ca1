// What the window's event handling asks of the menus and of internal drags.
// Those parts register their answers when they are part of the program; until
// then no shortcut is found, no menu item is enabled and no internal drag runs.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

class Window;

struct WindowEventSeams {
  // The menu bar's shortcut search for the key name and the modifier word in
  // the window: *ran tells whether a menu item ran; true when it handled the key.
  bool (*findMenuShortcut)(const string& keyName, int16_t modifiers, Window* window, bool* ran);
  // The menu-enabling pass for the window.
  void (*enableMenuItemsFor)(bool skip, Window* window);
  bool (*isInternalDragActive)();
  void (*endInternalDrag)();
  // Follows the pointer during an internal drag.
  void (*trackInternalDrag)();
};

// Installs the answers; a nil member stays inert. Answers the previous ones.
WindowEventSeams SetWindowEventSeams(const WindowEventSeams& seams);

bool FindMenuShortcut(const string& keyName, int16_t modifiers, Window* window, bool* ran);
void EnableMenuItemsFor(bool skip, Window* window);
bool IsInternalDragActive();
void EndInternalDrag();
void TrackInternalDrag();
