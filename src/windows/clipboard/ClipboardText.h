// The plain-text clipboard shortcuts of text controls (and, for their callers,
// the instance test and the interface-method lookup of the run time).
#pragma once

#include <cstdint>

#include "runtime/binding/InterfaceMethods.h"

// Whether the clipboard offers text.
bool ClipboardHasText();

// Puts the text on the clipboard. With convert the caller's text is rewritten
// first: CR LF and a lone CR become LF; nothing else changes.
void SetClipboardText(string& text, bool convert);

// The line-end conversion of SetClipboardText.
string ClipboardLineEnds(const string& text);
