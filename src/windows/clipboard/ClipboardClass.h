// The Clipboard class: the desktop clipboard for text (GTK's "CLIPBOARD"),
// pictures (GTK's image clipboard when the running GTK has it, else a private
// record) and raw data tagged by a type name (a private record on the named
// clipboard "_" + type). The first write through a Clipboard object clears
// every clipboard the runtime wrote; further writes through it add formats.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

class ObjectDefinition;

struct ClipboardObject {
  RuntimeObject header;
  uint8_t cleared;  // set by the first write through this object
};

constexpr int32_t kClipboardInstanceSize = 28;

ObjectDefinition* GetClipboardDefinition();
void RegisterClipboardClass();

extern "C" {
void ClipboardInitializer(RuntimeObject* clipboard);
void ClipboardFinalizer(RuntimeObject* clipboard);
void clipboardClose(RuntimeObject* clipboard);
void clipboardSetText(RuntimeObject* clipboard, stringStorage* text);
void clipboardTextSetter(RuntimeObject* clipboard, int32_t parameter, stringStorage* text);
stringStorage* clipboardTextGetter(RuntimeObject* clipboard, int32_t parameter);
int32_t clipboardTextAvailable(RuntimeObject* clipboard);
void clipboardPictureSetter(RuntimeObject* clipboard, int32_t parameter, RuntimeObject* picture);
RuntimeObject* clipboardPictureGetter(RuntimeObject* clipboard, int32_t parameter);
int32_t clipboardPictureAvailable(RuntimeObject* clipboard);
void clipboardAddMacData(RuntimeObject* clipboard, stringStorage* data, stringStorage* type);
stringStorage* clipboardMacData(RuntimeObject* clipboard, stringStorage* type);
int32_t clipboardMacDataAvailable(RuntimeObject* clipboard, stringStorage* type);
}
