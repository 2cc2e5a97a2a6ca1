// The modal run of a language window: further turns of the main loop from
// inside the call, for ShowModal, ShowModalWithin and the dialogs built on
// language windows.
#pragma once

#include "runtime/objects/RuntimeObject.h"

class RuntimeViewWindow;

// Waits (WaitUntil) while the window object has a native window and that
// window is visible. The object is read again after every turn, so a handler
// that hides or closes the window, even inside a nested DoEvents, ends the run;
// so do the quit flag and a kill of the waiting thread.
void RunModalLoop(RuntimeObject* window);

// The front window when it belongs to a language window object, else nil.
RuntimeViewWindow* GetFrontRuntimeWindow();
