// The inert answers of the menus and internal drags until they register theirs.
#include "windows/window/WindowEventSeams.h"

namespace {

// Zero-initialised, so each pointer starts nil; the functions below test their pointer before
// calling through it.
WindowEventSeams gSeams = {};

}  // namespace

WindowEventSeams SetWindowEventSeams(const WindowEventSeams& seams) {
  WindowEventSeams previous = gSeams;
  // The whole set is replaced: a member left nil drops the answer registered before it.
  gSeams = seams;
  return previous;
}

bool FindMenuShortcut(const string& keyName, int16_t modifiers, Window* window, bool* ran) {
  // Cleared first, so a caller reads false even when no search is registered.
  if (ran) *ran = false;
  return gSeams.findMenuShortcut && gSeams.findMenuShortcut(keyName, modifiers, window, ran);
}

void EnableMenuItemsFor(bool skip, Window* window) {
  if (gSeams.enableMenuItemsFor) gSeams.enableMenuItemsFor(skip, window);
}

bool IsInternalDragActive() { return gSeams.isInternalDragActive && gSeams.isInternalDragActive(); }

void EndInternalDrag() {
  if (gSeams.endInternalDrag) gSeams.endInternalDrag();
}

void TrackInternalDrag() {
  if (gSeams.trackInternalDrag) gSeams.trackInternalDrag();
}
