// The entry names by which compiled code binds plug-in code: every property
// accessor, method, event handler, constructor, destructor and global method a
// plug-in registered, under "Class.member" texts the image carries.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"
#include "runtime/support/StringMap.h"

typedef void (*PluginEntryCode)();

// The table, filled from the registrations on first use.
StringMap<PluginEntryCode>& PluginEntryTable();
// Forgets the table so that the next look-up fills it again (tests only).
void ResetPluginEntryTable();

extern "C" {
PluginEntryCode* RuntimeAllocatePluginEntrypointsTable(int32_t count) noexcept;
PluginEntryCode RuntimeLookupPluginEntrypoint(stringStorage* name) noexcept;
}
