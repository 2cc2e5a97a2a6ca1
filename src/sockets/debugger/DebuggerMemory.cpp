// The debugger's memory probe through a non-blocking pipe.
#include "sockets/debugger/DebuggerMemory.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace {

// One pipe for the life of the process; a chunk at a time so it never fills.
constexpr size_t kChunk = 4096;
int gProbe[2] = {-1, -1};
uintptr_t gWindowLow = 0;
uintptr_t gWindowHigh = 0;

bool ProbeReady() {
  if (gProbe[0] >= 0) return true;
  if (pipe2(gProbe, O_NONBLOCK | O_CLOEXEC) != 0) {
    gProbe[0] = gProbe[1] = -1;
    return false;
  }
  return true;
}

void DrainProbe() {
  char sink[kChunk];
  while (read(gProbe[0], sink, sizeof sink) > 0) {
  }
}

// Pushes n (at most kChunk) bytes from the address through the pipe; with
// writeBack set, reads them back to that address (the write check), else drops them.
bool PassChunk(uintptr_t address, size_t n, bool writeBack) {
  ssize_t written = write(gProbe[1], reinterpret_cast<const void*>(address), n);
  if (written != ssize_t(n)) {
    if (written > 0) DrainProbe();
    return false;
  }
  if (!writeBack) {
    DrainProbe();
    return true;
  }
  ssize_t got = read(gProbe[0], reinterpret_cast<void*>(address), n);
  if (got != ssize_t(n)) {
    DrainProbe();
    return false;
  }
  return true;
}

bool PassRange(uintptr_t address, size_t n, bool writeBack) {
  if (n == 0) return true;
  if (address == 0 || address + n < address || !ProbeReady()) return false;
  if (gWindowHigh && (address < gWindowLow || address + n > gWindowHigh)) return false;
  for (size_t done = 0; done < n; done += kChunk) {
    size_t part = n - done < kChunk ? n - done : kChunk;
    if (!PassChunk(address + done, part, writeBack)) return false;
  }
  return true;
}

}  // namespace

bool DebuggerMemoryReadable(uintptr_t address, size_t n) { return PassRange(address, n, false); }

bool DebuggerMemoryWritable(uintptr_t address, size_t n) { return PassRange(address, n, true); }

void SetDebuggerMemoryWindow(uintptr_t low, uintptr_t high) {
  gWindowLow = low;
  gWindowHigh = high;
}

bool DebuggerReadMemory(uintptr_t address, void* out, size_t n) {
  if (!DebuggerMemoryReadable(address, n)) return false;
  memcpy(out, reinterpret_cast<const void*>(address), n);
  return true;
}

bool DebuggerWriteMemory(uintptr_t address, const void* bytes, size_t n) {
  if (!PassRange(address, n, true)) return false;
  memcpy(reinterpret_cast<void*>(address), bytes, n);
  return true;
}
