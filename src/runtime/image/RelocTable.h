// The table of named entry points: every service the host offers to compiled
// code, plug-ins and the debugger, found by name. The static entries come from
// EntryPoints.list in table order; built-in classes and plug-ins add more at run
// time. Nothing is ever removed. Main thread only, no locks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/support/StringMap.h"
#include "runtime/strings/StringStorage.h"

struct RelocEntry {
  const char* name;  // not copied: must outlive the entry
  void* code;
  uint32_t reserved[2];  // always 0
};

#if defined(__i386__)
static_assert(sizeof(RelocEntry) == 16, "an entry is 16 bytes");
static_assert(offsetof(RelocEntry, code) == 4, "code at 4");
#endif

// The entry of that name, ignoring case; nil when there is none. Among static
// entries whose names differ only in case, the last in table order answers.
RelocEntry* FindRelocEntry(const string& name);
// The same for a name of ASCII text, made into a string only when no static
// entry bears it.
RelocEntry* FindRelocEntryNamed(const char* name);

// Static entries first, then added entries in the order of addition.
int32_t GetRelocEntryCount();
// Nil for an index outside 0 to GetRelocEntryCount() - 1.
RelocEntry* GetRelocEntry(int32_t index);

// Registers code under name. Nil code adds nothing; a name already present
// keeps its first function (another function is reported). The caller keeps
// name alive for the life of the process.
void AddRelocEntry(const char* name, void* code);
// AddRelocEntry for a name registered at start-up, carried out when the table
// is next read (or added to by AddRelocEntry): the built-in classes register
// thousands of member names, nearly all static entries already bound to the
// same function, which most programs never look up. Additions keep their
// order; a name registered twice with different functions is reported then.
void AddRelocEntryWhenRead(const char* name, void* code);

// How many static entries are bound to a placeholder because the program does
// not define their function yet.
int32_t CountPlaceholderEntries();
bool IsPlaceholderEntry(const RelocEntry* entry);
