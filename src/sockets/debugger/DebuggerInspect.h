// The debugger's reads of the program's values: strings held in variables or
// behind pointers, objects, variants, array bounds, properties through their
// getters, the stack crawl and the thread list. Each takes the command's
// payload and sends its reply, or sends none when what the address should
// hold is not there (unreadable memory, no string record, no live object).
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

struct RuntimeObject;

// How a string behind a pointer ends.
enum DebuggerPointerString : int32_t { kZeroTerminatedBytes, kLengthPrefixedBytes, kZeroTerminatedWide };

// The form of a property read's result, one per "DPV" command.
enum DebuggerPropertyKind : int32_t {
  kPropertyByte,
  kPropertyShort,
  kPropertyInt,
  kPropertyLong,
  kPropertySingle,
  kPropertyDouble,
  kPropertyObject,
  kPropertyVariant,
  kPropertyString,
};

void DebuggerDumpString(const string& payload);                                                 // "DS"
void DebuggerDumpPointerString(const char* reply, const string& payload, DebuggerPointerString form);  // "DCS" "DPS" "DWS"
void DebuggerDumpObject(const string& payload);                                                 // "DO"
void DebuggerDumpVariant(const string& payload);                                                // "DV"
void DebuggerDumpObjectClass(const string& payload);                                            // "DOC"
void DebuggerStoreString(const string& payload);                                                // "SS"
void DebuggerStackCrawl(const string& payload);                                                 // "SC"
void DebuggerListThreads();                                                                     // "LTI"
void DebuggerDumpArrayBounds(const string& payload);                                            // "DABB"
void DebuggerReadProperty(const char* reply, const string& payload, DebuggerPropertyKind kind);  // "DPV…"

// Whether the address is that of an object on the live-object list.
bool DebuggerObjectIsLive(uintptr_t address);
// The variant's type code, then its object or its text.
string DebuggerVariantDump(RuntimeObject* variant);
// Releases the objects that property reads kept alive, last first.
void DebuggerReleaseKeptObjects();
