// Lookup of entry points of other libraries through the table of named entry points.
#include "runtime/image/LinkedEntry.h"

#include <cstdint>

#include "runtime/image/RelocTable.h"

LinkedEntry FindLinkedEntry(const char* name) {
  RelocEntry* entry = FindRelocEntry(string(name));
  if (!entry) return {nullptr, false};
  return {entry->code, entry->code && !IsPlaceholderEntry(entry)};
}

void ReportUnavailableEntry(const LinkedEntry& entry) {
  // A placeholder takes no arguments and answers a 64-bit zero.
  if (!entry.available && entry.code) reinterpret_cast<int64_t (*)()>(entry.code)();
}
