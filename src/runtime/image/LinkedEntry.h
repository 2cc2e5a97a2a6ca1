// Calls from the core into subsystems that live in other libraries (arrays,
// number texts), made through the table of named entry points so that the core
// does not depend on those libraries at link time.
#pragma once

struct LinkedEntry {
  void* code;      // the function, its placeholder, or nil for a name the table lacks
  bool available;  // false while no part of the program defines the function
};

// The static entry of that name. Callers keep the answer: binding does not change
// while the process runs.
LinkedEntry FindLinkedEntry(const char* name);

// Calls an unavailable entry's placeholder, which reports the missing function.
void ReportUnavailableEntry(const LinkedEntry& entry);
