// Finding the file of the running executable from the name it was started under.
#pragma once

#include <cstddef>

constexpr size_t kExecutablePathSize = 2048;

// Resolves argv0 into out (kExecutablePathSize bytes, zero-terminated): a name with a
// slash as it stands, otherwise the first executable of that name on PATH (searched
// without a shell); then symbolic links are followed, at most kMaxLinks of them, a
// relative target taken relative to its link's folder. out is empty when not found.
void ResolveExecutablePath(const char* argv0, char* out);

constexpr int kMaxLinks = 40;

// The name the program was started under (argv[0] as the process received it,
// before it is resolved), kept by main; nil when none was kept.
void SetInvokedProgramName(const char* argv0);
const char* InvokedProgramName();
