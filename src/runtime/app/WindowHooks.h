// The run time's road to the window layer above it. The window library registers
// its services at start-up; until it does (and in programs without windows) the
// calls do nothing and every window counts as closed.
#pragma once

#include <cstdint>

class SubPane;

struct WindowHooks {
  bool (*closeAllWindows)();  // true when every window closed
  // Fires Moved and Resized for windows whose frame changed; shows the windows
  // marked visible and not yet shown.
  void (*syncAllWindows)();
  // Sends a drag to the pane when mouse button 1 is down over its window; true when it did.
  bool (*dragTrackingPane)(SubPane* pane);
  // Asks every language window to close for a quit; false when one refused.
  bool (*closeWindowsForQuit)();
  void (*removeAllTrayItems)();
  bool (*isKeyCodeDown)(int32_t keyCode);
  // Focus: the pane that takes the focus for this one; the notices of a lost and
  // a gained focus (the latter also gives the GTK focus to the pane's widget).
  SubPane* (*focusTarget)(SubPane* pane);
  void (*lostFocus)(SubPane* pane);
  void (*gotFocus)(SubPane* pane);
};

// Installs the window layer's services; a nil member stays inert.
void SetWindowHooks(const WindowHooks& hooks);

// Closes the language windows one after the other until none is left or one
// refuses; true when all closed.
bool RuntimeCloseAllWindows();
void RuntimeSyncAllWindows();
bool RuntimeDragTrackingPane(SubPane* pane);
bool RuntimeCloseWindowsForQuit();
void RuntimeRemoveAllTrayItems();
bool RuntimeIsKeyCodeDown(int32_t keyCode);
SubPane* RuntimeFocusTarget(SubPane* pane);
void RuntimeLostFocus(SubPane* pane);
void RuntimeGotFocus(SubPane* pane);

// Set by a contextual click; DoOneEvent clears it for one turn.
extern uint8_t gContextualClickFlag;
