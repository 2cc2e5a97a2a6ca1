// The GROUP command of a GNU linker script: the libraries that a ".so" file which
// is text, not a library, stands for (the C library's own is such a script).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Scripts are judged by their first bytes only.
constexpr size_t kLinkerScriptReadLimit = 10240;

// The names listed between the "(" after the first "GROUP" and the first ")"
// after it, split at blanks (spaces, tabs, line ends), empty pieces dropped. The
// text ends at its first NUL or after kLinkerScriptReadLimit bytes. False when
// GROUP, "(" or ")" is missing.
bool ReadLinkerScriptGroup(const char* bytes, size_t size, std::vector<std::string>* names);

// The files a library name that the loader could not load may be a script at:
// the name, then under /usr/local/lib, /usr/lib and /lib; then the same with ".so".
std::vector<std::string> LinkerScriptCandidates(const std::string& name);

// A dlopen handle for the first listed library that loads (RTLD_LAZY), from the
// first candidate file that opens; nil when there is none.
void* LoadLibraryThroughLinkerScript(const std::string& name);
