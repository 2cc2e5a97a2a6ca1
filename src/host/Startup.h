// Start-up of the host: the early initialisation and the entry points the
// image's start code calls.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

struct RuntimeObject;

// Early initialisation; the stack checker measures the main thread's stack down from mainFrame.
void RuntimeEarlyInit(void* mainFrame);

extern "C" {
void RuntimeInit();
void RuntimeInitExternalClasses();
void RuntimeRegisterAppObject(RuntimeObject* app);
int32_t RuntimeRun();
int32_t RuntimeExit();
void RuntimeSetApplicationPath(stringStorage* path);
}

// The recorded application path (nil until the image sets one).
const string& RecordedApplicationPath();
