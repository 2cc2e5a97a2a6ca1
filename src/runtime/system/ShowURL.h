// Opening URLs and documents with the desktop: the program that BROWSER names, the
// desktop library's URL opener, or the first opener program found on PATH.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

// The opener programs looked for on PATH, in the order they are tried.
extern const char* const kURLOpenerPrograms[7];

// Opens target (a URL, or the path of a document) with the desktop. The opener
// program gets the target as one argument and, when parameters is not empty, the
// parameters as a second one; nothing passes through a shell. Answers 0 when an
// opener took the target, else the error number: ENOENT when there is no opener,
// the error of starting it otherwise.
int32_t ShowURLCore(const string& target, const string& parameters = string());

// Forgets the remembered BROWSER value and library, as if no call had been made
// yet (tests start over with it).
void ForgetShowURLSettings();

extern "C" void GlobalShowURL(stringStorage* url);
