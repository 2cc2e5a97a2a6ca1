// The debugging hooks that code compiled for debugging calls, the debugging
// state they keep and the break loop that holds the program while the
// development side inspects it. Nothing else starts debugging.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/support/SimpleVector.h"
#include "sockets/debugger/DebuggerConnection.h"

struct DebuggerState {
  DebuggerConnectionRef connection;  // held while the debugger is connected
  string host;                       // from RemoteDebuggerStartup; empty: the local socket
  // The hooks read these without further checks: a nonzero code length or
  // line table size always comes with its table.
  uint8_t* breakpointBits = nullptr;  // one bit per 4 bytes of code
  uint8_t* lineBreakpoints = nullptr;  // one byte per line index, zero past the count
  int32_t lineBreakpointCount = 0;     // the lines "BRLA" asked for
  uint32_t lineTableSize = 0;          // the bytes behind lineBreakpoints
  // What the hooks' fast path compares with, kept by RefreshDebuggerHookLimits:
  // the line table's size while connected and not stepping, and the code
  // length while not stepping; 0 otherwise, which sends every hook the slow way.
  uint32_t lineFastLimit = 0;
  uint32_t codeFastLimit = 0;
  int32_t stepMode = 0;  // 0 run, 1 step, 2 step over, 3 step out
  intptr_t stepFrame = 0;
  intptr_t currentFrame = 0;  // the frame reference of the latest hook call
  uintptr_t dataBase = 0;
  uintptr_t codeBase = 0;
  int32_t codeLength = 0;
  uint8_t trapExceptions = 0;
  uint8_t breakRequested = 0;
  SimpleVector<uintptr_t> objectWatch;
  SimpleVector<uintptr_t> arrayWatch;
  SimpleVector<RuntimeObject*> keptObjects;  // locked by property reads until the program goes on
  int32_t resume = 0;    // the result of the last command
  uint8_t connected = 0;
  uint8_t guard = 0;
};

DebuggerState& GetDebuggerState();
// Recomputes the hooks' fast-path limits; called after every change of the
// step mode, the connection, the code length or the line table.
void RefreshDebuggerHookLimits();
// Makes the line table at least this many bytes, keeping its lines.
void GrowDebuggerLineTable(uint32_t size);

// Sends one line when connected; nothing otherwise.
void SendToDebugger(const char* kind, const string& payload);
// One turn while the program stands still or waits for the connection.
void DebuggerIdle();
// Between turns: sleeps until the connection has something to do (a line
// came, replies can leave, the other side went) or a while has passed.
void DebuggerWait();
// Runs a command line; 1 for the commands that let the program go on.
int32_t DispatchDebuggerCommand(const string& kind, const string& payload);
// "BREAK": stop at the next hook, or through the poller when idle.
void DebuggerRequestBreak();
// Closes and releases the connection, then ends the process with status 1.
[[noreturn]] void DebuggerQuit();

// The layers above register what the debugger asks of them: the window layer
// brings its frontmost window forward when the program goes on, the host ends
// the program when debugging shuts down. Without them nothing is shown and the
// shutdown answers 0.
void SetDebuggerShowFrontWindowHook(void (*hook)());
void SetDebuggerRuntimeExitHook(int32_t (*hook)());
// The "RUN" command's window step.
void DebuggerShowFrontWindow();

// Compiled code binds these by their plain names (the table of named entry points).
extern "C" {
void DebugRuntimeInit();
void RemoteDebuggerStartup(stringStorage* host);
void RuntimeDebuggerEntry(int32_t line);
void DebuggerHook();
void RuntimeDebuggerBreak();
int32_t RuntimeDebuggerShutdown();
// The language's DebugDumpObjects(path).
void debugDumpObjects(stringStorage* path);
}
