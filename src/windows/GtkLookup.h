// Finding functions of the running GTK and GDK libraries by name, for features of
// newer GTK 2 releases; callers fall back or do nothing when the answer is nil.
#pragma once

#include <cstdint>

// selector 0: "libgtk-x11-2.0.so", 1: "libgdk-x11-2.0.so", other: nil. Each
// library is opened on its first use, once, whether or not that succeeds.
void* LookupGtkFunction(int32_t selector, const char* name);

// Test seam: names for which the filter answers true are not found. Answers the
// previous filter; nil finds everything.
using GtkFunctionFilter = bool (*)(const char* name);
GtkFunctionFilter SetGtkFunctionFilter(GtkFunctionFilter filter);

// How many times a library was opened (at most one per library).
int32_t GtkLibraryOpenCount();
