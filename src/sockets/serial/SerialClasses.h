// The language's Serial and SerialPort classes: their definitions and entry
// points, the list of live Serial objects, their poll from the main loop and
// the polling task (with the descriptors' wake-ups), the watched modem lines,
// and the counter through which the debugger holds serial polling back.
#pragma once

#include <cstdint>

#include "runtime/arrays/RuntimeArray.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/StringStorage.h"

ObjectDefinition* GetSerialDefinition();
ObjectDefinition* GetSerialPortDefinition();

// A new SerialPort for the path (all three names), with one reference.
RuntimeObject* NewSerialPortObject(const string& path);

// Polls every live Serial, newest first; nothing while polling is suspended.
void SerialPollAll();
// The debugger holds serial polling back while the program is stopped.
void SuspendSerialPolling();
void ResumeSerialPolling();
bool SerialPollingSuspended();

// Whether any Serial is alive, and closing every live one (no caller in the
// system needs them yet; kept with the list they walk).
bool AnySerialAlive();
void CloseAllSerials();

// The open port's registration with the main context follows its state: read
// readiness while open, write readiness while bytes wait to be sent.
void SerialDeviceOpened(RuntimeObject* object);
void SerialDeviceClosing(RuntimeObject* object);
void UpdateSerialWatch(RuntimeObject* object);

extern "C" {
void RuntimeSerialInitializer(RuntimeObject* object);
void RuntimeSerialFinalizer(RuntimeObject* object);
// The program's Poll: one poll, whose events are told unless a handler of the
// object runs (then only the bytes move, as in Read, ReadAll and Flush, whose
// polls tell nothing; a turn of the loop after the handler tells them).
void serialTick(RuntimeObject* object);
void serialClose(RuntimeObject* object);
void serialWrite(RuntimeObject* object, stringStorage* text);
stringStorage* serialRead(RuntimeObject* object, int32_t count, RuntimeObject* encoding);
stringStorage* serialReadAll(RuntimeObject* object, RuntimeObject* encoding);
stringStorage* serialLookahead(RuntimeObject* object, RuntimeObject* encoding);
void serialFlush(RuntimeObject* object);
int32_t SerialEof(RuntimeObject* object);
int32_t SerialError(RuntimeObject* object);
int32_t SerialBytesAvailable(RuntimeObject* object, int32_t parameter);
int32_t SerialBytesLeftToSend(RuntimeObject* object, int32_t parameter);
void LineStateSetter(RuntimeObject* object, int32_t line, int32_t value);
void SerialWatchLines(RuntimeObject* object, RuntimeArray* lines);
int32_t GetWin32DriverHandle(RuntimeObject* object, int32_t parameter);
int32_t GetMacInputDriverRef(RuntimeObject* object, int32_t parameter);
int32_t GetMacOutputDriverRef(RuntimeObject* object, int32_t parameter);
int32_t GetPosixDescriptor(RuntimeObject* object, int32_t parameter);
void SerialPortDestructor(RuntimeObject* object);
int32_t DebuggerSerialCount();
RuntimeObject* DebuggerSerialLookup(int32_t index);
}
