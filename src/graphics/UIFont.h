// The desktop's default interface font and the runtime's conventions for font
// names and sizes: "System" (or no name) stands for the interface font, and the
// language's point sizes are two points larger than GTK's.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

extern string gDefaultUIFontFamily;  // "Sans" until the desktop names one
extern int32_t gDefaultUIFontSize;   // 10 until the desktop gives one

// Takes the family and size of a GTK font setting such as "DejaVu Sans Bold 11"
// (family "DejaVu Sans", size 11) as the default interface font. An empty family
// becomes "Sans" and a size of 0 becomes 10; nil changes nothing.
void SetDefaultUIFont(const char* gtkFontName);

// To GTK, an empty name or "System" (any case) becomes the interface family; from
// GTK, the interface family (any case) becomes "System". Updates name and answers it.
string ResolveFontName(string& name, bool toGtk);

// To GTK: 0 or less gives the interface size, else size - 2. Back: size + 2.
int32_t ConvertFontSize(int32_t size, bool toGtk);
