// Small shared services: whether an object is an instance of a built-in class,
// the code with which an object's class implements an interface method (how the
// runtime calls into language objects that implement its notification and
// binding interfaces), and the plain-text clipboard shortcuts of text controls.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"

// True when the object's class is the definition's class or a subclass, or
// implements it when it is an interface; false for nil.
bool ObjectIsInstanceOf(RuntimeObject* object, ObjectDefinition* definition);

// The code of the method named (without case) of the interface as the object's
// class implements it; nil when the class does not implement the interface or
// has no such method.
void* FindInterfaceMethod(RuntimeObject* object, ObjectDefinition* interfaceDefinition, const string& methodName);

// Whether the clipboard offers text.
bool ClipboardHasText();

// Puts the text on the clipboard. With convert the caller's text is rewritten
// first: CR LF and a lone CR become LF; nothing else changes.
void SetClipboardText(string& text, bool convert);

// The line-end conversion of SetClipboardText.
string ClipboardLineEnds(const string& text);
