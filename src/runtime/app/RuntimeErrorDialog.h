// The modal GTK dialog behind the runtime error alert.
#pragma once

enum RuntimeErrorDialogResult {
  kRuntimeErrorDialogContinue,     // OK, or the dialog was closed
  kRuntimeErrorDialogQuit,         // Cancel
  kRuntimeErrorDialogUnavailable,  // no display to show it on
};

RuntimeErrorDialogResult RunRuntimeErrorDialog(const char* text);
