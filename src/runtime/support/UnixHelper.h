// Shell commands, escaping text for the shell, and opening shared libraries by a
// loose name (without version) through links and the dynamic linker's cache.
#pragma once

#include <cstddef>
#include <string>

#include "runtime/strings/StringStorage.h"

namespace UnixHelper {

// Replaces source by its UTF-8 form and answers it with a backslash before every
// byte that occurs in set, up to its first zero byte, in the source's encoding.
string EscapeString(string& source, const string& set);

// Runs the command with "/bin/bash -c". With wantOutput, waits for it and answers
// what it wrote to its standard output and error; otherwise answers the empty
// string at once, the command running on with its output discarded.
string ExecuteShell(const string& command, bool wantOutput);

// A dlopen handle for the library, or nil: the name as given, with ".so", through
// the symbolic links it names, then every path the linker cache lists for it.
void* LoadLibrary(const string& name);

// One step of the search of a linker cache listing ("/sbin/ldconfig -p") for a
// name: the path of the next entry at or after *position that holds the name, and
// *position moved past it; false when there is none. With wholeName the name must
// begin the entry's library name (after an optional "lib") and end at a version
// separator ('.' or '-') or the end of the library name.
bool NextLinkerCachePath(const char* listing, size_t length, const char* name, bool wholeName,
                         size_t* position, std::string* path);

}  // namespace UnixHelper
