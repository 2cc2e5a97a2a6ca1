// The standard input and output streams of console applications and the
// console entry points. The desktop host reads and writes nothing through them.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

struct StandardStreamObject {
  RuntimeObject header;
  int32_t word;  // an output stream with it set prints through RuntimeConsolePrint
};

class ObjectDefinition;

// The class of the streams' Operator_Convert result. The run time sits below
// the sockets, so the sockets library registers its TCPSocket class here at
// start-up, before the classes are registered; without it the result is a
// stand-in class type named "TCPSocket".
void SetStandardStreamSocketClass(ObjectDefinition* (*getter)());

extern "C" {
stringStorage* RuntimeStdInputReadLine(RuntimeObject* stream) noexcept;
stringStorage* RuntimeStdInputRead(RuntimeObject* stream, int32_t count, RuntimeObject* encoding) noexcept;
int32_t RuntimeStdInputEof(RuntimeObject* stream) noexcept;
int32_t RuntimeStdInputError(RuntimeObject* stream) noexcept;
RuntimeObject* RuntimeStdInputAsSocket(RuntimeObject* stream) noexcept;
void RuntimeStdOutputStreamWrite(RuntimeObject* stream, stringStorage* text) noexcept;
void RuntimeStdOutputStreamWriteLine(RuntimeObject* stream, stringStorage* text) noexcept;
void RuntimeStdOutFlush(RuntimeObject* stream) noexcept;
int32_t RuntimeStdOutputError(RuntimeObject* stream) noexcept;
RuntimeObject* RuntimeStdOutputAsSocket(RuntimeObject* stream) noexcept;
void RuntimeConsolePrint(stringStorage* text) noexcept;
stringStorage* RuntimeConsoleInput() noexcept;
RuntimeObject* RuntimeGetStdIn() noexcept;
RuntimeObject* RuntimeGetStdOut() noexcept;
RuntimeObject* RuntimeGetStdErr() noexcept;
}
