// Start-up state taken from the desktop: the default UI font.
#pragma once

#include "runtime/strings/StringStorage.h"

extern string gDefaultUIFontFamily;
extern double gDefaultUIFontSize;

// Reads the GTK setting "gtk-font-name" into the default UI font (fallback "Sans", 10).
void InitGtkDefaults();

// Parses a Pango font description such as "DejaVu Sans Bold 11" into family and size.
void ParseFontName(const char* fontName, string* family, double* size);
