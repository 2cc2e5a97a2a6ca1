// Applications without windows: the ConsoleApplication and ServiceApplication
// classes, the console application object and the service events. This host is
// the desktop one: the classes exist so that images naming them load and run.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"

struct ConsoleApplicationObject {
  RuntimeObject header;
  int32_t word;  // cleared at initialisation
};

ObjectDefinition* GetConsoleApplicationDefinition();
ObjectDefinition* GetServiceApplicationDefinition();
ObjectDefinition* GetStandardInputStreamDefinition();
ObjectDefinition* GetStandardOutputStreamDefinition();
// In their order: ConsoleApplication, StandardInputStream, StandardOutputStream, ServiceApplication.
void RegisterConsoleClasses();

RuntimeObject* GetConsoleApplicationObject();
// Holds the new object (nil allowed) and lets the old one go.
void SetConsoleApplicationObject(RuntimeObject* app);

// The service events, fired through the console application object's event
// table; nothing happens when it has no handler.
void FireServicePause();
void FireServiceResume();
void FireServiceStop(bool shuttingDown);
void FireServiceStop();
// True only when the handler answers true.
bool FireServiceDontDaemonize();

extern "C" {
void ConsoleApplicationInitializer(RuntimeObject* app) noexcept;
int32_t DaemonizeApp(RuntimeObject* app) noexcept;
void RuntimeRegisterConsoleAppObject(RuntimeObject* app, int32_t service) noexcept;
}
