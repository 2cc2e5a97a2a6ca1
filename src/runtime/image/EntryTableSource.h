// The static table of named entry points as the build generates it from
// EntryPoints.list (cmake/GenerateEntryTable.cmake): the entries in table order,
// their code not yet bound, their name index, and for each distinct function a
// weak reference to it and a placeholder that stands in for it while no part of
// the program defines it.
#pragma once

#include <cstdint>

#include "runtime/image/RelocTable.h"
#include "runtime/image/StaticNameHash.h"

namespace entry_table {

struct EntryFunction {
  const char* name;          // the function's symbol
  void (*weak)();            // nil when the linked program does not define it
  int64_t (*placeholder)();  // reports the function as unavailable
};

extern const uint32_t kFunctionCount;
extern const uint32_t kEntryCount;
extern const EntryFunction kFunctions[];
// The static entries, named and with nil code until RelocTable binds them.
extern RelocEntry gStaticEntries[];
// For each static entry, the index of its function in kFunctions.
extern const uint32_t kEntryFunction[];
// The name index of the static entries: one position in gStaticEntries for each
// name ignoring case (its last spelling in table order), by the hash of the name.
extern const StaticNameIndex kNameIndex;

// Reports function F of kFunctions as not available and answers 0 in both
// halves of a 64-bit result. Callers pop their own arguments (cdecl), so a
// placeholder without parameters is safe for a call with any arguments.
int64_t ReportUnavailableFunction(uint32_t function) noexcept;

template <uint32_t F>
int64_t UnavailableFunction() noexcept {
  return ReportUnavailableFunction(F);
}

}  // namespace entry_table
