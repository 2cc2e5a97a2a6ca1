// Painting a language window's content: its backdrop, then its Paint event with
// a Graphics object that lives for the call only.
#pragma once

#include "runtime/objects/RuntimeObject.h"

class Graphics;

using PaintHandler = void (*)(RuntimeObject* window, RuntimeObject* graphics);

// The backdrop (a Picture, may be nil) at the pane's top-left corner at its full
// size, transparent when its Transparent is set; then the handler (may be nil)
// with a new Graphics object over g, which the application may keep but which
// draws nothing after the call. A context without pane is reported ("thePane").
void PaintWindowObject(Graphics* g, RuntimeObject* window, RuntimeObject* backdrop, PaintHandler paint);
