// The language's System object (_SystemClass): a new instance per evaluation
// of System; every member reads or touches the machine, none keeps state in
// the instance.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/StringStorage.h"

// Declares two class definitions and, with C linkage, the functions behind the System object's
// members, from mouse, pen and keychain to environment variables and logging. Apart from
// getSystemObject, each of these functions takes the object it works for as its first argument.
// Property getters and setters also take an int32_t parameter, and a setter's new value comes
// last. C linkage leaves the parameter types out of the symbol names, so a caller built against an
// old signature still links after a change: change declaration, definition and callers together.
ObjectDefinition* GetSystemClassDefinition();
ObjectDefinition* GetQuicktimeInstallStatusDefinition();

// The syslog priority of a System.Log level (1000 to 1008); other levels log as information.
int SyslogPriorityOfLevel(int32_t level);

extern "C" {
RuntimeObject* getSystemObject();
int32_t getMouseX(RuntimeObject* system, int32_t parameter);
int32_t getMouseY(RuntimeObject* system, int32_t parameter);
int32_t getMouseDown(RuntimeObject* system, int32_t parameter);
int32_t systemGetKeyScript(RuntimeObject* system, int32_t parameter);
void systemSetKeyScript(RuntimeObject* system, int32_t parameter, int32_t value);
int32_t socketPPPStatus(RuntimeObject* system, int32_t parameter);
RuntimeObject* systemGetQTInstallStatus(RuntimeObject* system, int32_t parameter);
RuntimeObject* systemGetDefaultKeyChain(RuntimeObject* system, int32_t parameter);
void systemSetDefaultKeyChain(RuntimeObject* system, int32_t parameter, RuntimeObject* value);
int32_t systemGetKeyChainCount(RuntimeObject* system, int32_t parameter);
double SystemGetPenPressure(RuntimeObject* system, int32_t parameter);
int32_t SystemGetPenType(RuntimeObject* system, int32_t parameter);
int32_t systemGestalt(RuntimeObject* system, stringStorage* code, int32_t* result);
stringStorage* SystemGetCommandLine(RuntimeObject* system);
int32_t systemPixel(RuntimeObject* system, int32_t x, int32_t y);
void socketPPPConnect(RuntimeObject* system, int32_t userInteraction);
void socketPPPDisconnect(RuntimeObject* system);
int32_t SystemGetPenButton(RuntimeObject* system, int32_t index);
stringStorage* SystemGetEnvVariable(RuntimeObject* system, stringStorage* name);
void SystemSetEnvVariable(RuntimeObject* system, stringStorage* name, stringStorage* value);
void SystemLogger(RuntimeObject* system, int32_t level, stringStorage* message);
void SystemDebugLogger(RuntimeObject* system, stringStorage* message);
// Its first argument is a status object, not the System object; both are RuntimeObject*, so the
// compiler can't catch a mix-up.
int32_t QTInstalledGetter(RuntimeObject* status, int32_t parameter);
}
