// The one record of process-wide runtime state.
#pragma once

#include <cstdint>

struct RuntimeObject;

struct RuntimeGlobals {
  RuntimeObject* gApplicationObject;  // held locked; nil until the image registers it
  int32_t argumentCount;              // argc as main received it
  char** argumentVector;              // argv; element 0 is the resolved executable path
  uint8_t running;                    // true while RuntimeRun runs the main loop
  void* openWindows;                  // head of the window layer's open-window list; nil when none
  uint8_t focusChanged;               // set by SetFocusPane
};

extern RuntimeGlobals gRuntimeGlobals;
