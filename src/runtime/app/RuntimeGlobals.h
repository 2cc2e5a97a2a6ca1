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
  // The modifier keys of the last mouse or key event: Shift 0x200, Option 0x800,
  // Control 0x1000 (Command 0x100 is tested but never set here).
  int16_t modifiers;
  uint8_t creatingControlPane;     // set while a control's pane is being made
  uint8_t popupMenuActive;         // set while a pop-up menu runs
  RuntimeObject* popupChoice;      // the menu item a pop-up menu answered; nil when none
  void* temporaryFilesTask;        // the one shutdown task that removes temporary files
  uint8_t inDebugMode;             // set only when a program compiled for debugging starts debugging
};

extern RuntimeGlobals gRuntimeGlobals;
