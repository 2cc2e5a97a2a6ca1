// Serial ports over termios: opening a port for a Serial object with exclusive
// use, programming its line settings (Reset), moving bytes without blocking,
// breaks, the modem lines and the wait for transmission to end; and the entry
// points that find the machine's ports.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

class MemoryManager;

// Restores the settings the port had, releases exclusive use and closes the
// descriptor; nothing when the object is not open.
void SerialCloseDevice(RuntimeObject* object);
// Appends what the device has waiting to the buffer, as much as the buffer
// can keep; answers how many bytes. A failed read is reported (LastErrorCode
// and Error); so is a buffer that cannot grow (ENOMEM, once until bytes are
// read again), whose bytes stay with the device for the next poll.
uint32_t SerialReadWaiting(RuntimeObject* object, MemoryManager* into);
// One write of the bytes: the number written, 0 when the device takes none
// now (or the port is closed), -1 after a reported failure.
int32_t SerialWriteBytes(RuntimeObject* object, const uint8_t* bytes, uint32_t count);
// One break when the object's break flag is set.
void SerialSendBreakIfSet(RuntimeObject* object);
// The modem lines (TIOCM bits) of an open port; false when it has none to read.
bool SerialReadModemLines(RuntimeObject* object, int32_t* lines);
// The TIOCM bit of a line constant (1 DTR, 2 RTS, 4 CTS, 8 DCD, 16 RI, 32 DSR); 0 for others.
int32_t SerialModemBitOfLine(int32_t line);

extern "C" {
int32_t getSerialPortCount();
// Members of the System object: the object comes first and is not used.
RuntimeObject* getSerialPort(RuntimeObject* system, int32_t index);
RuntimeObject* getSerialPortByPath(RuntimeObject* system, stringStorage* path);
int32_t serialOpen(RuntimeObject* object);
void serialReset(RuntimeObject* object);
void serialLeaveDTROnClose(RuntimeObject* object);
void serialXmitWait(RuntimeObject* object);
void serialSetBreak(RuntimeObject* object);
void serialClearBreak(RuntimeObject* object);
int32_t LineStateGetter(RuntimeObject* object, int32_t line);
}
