// Start-up and shutdown of the host: the early initialisation, the entry points the
// image's start code calls, and the orderly end on a quit signal.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

struct RuntimeObject;

// Early initialisation; the stack checker measures the main thread's stack down from mainFrame.
void RuntimeEarlyInit(void* mainFrame);
void InstallQuitSignalHandlers();
void OnQuitSignal(int signal);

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
