// The installed font families as Pango lists them, with entry 0 standing for
// "System", and the Pango font descriptions of the runtime's fonts.
#pragma once

#include <pango/pango.h>

#include <cstdint>

#include "runtime/strings/StringStorage.h"

// The number of Pango families plus one. Listed once, on first use; without a
// display there are no families and the count is 1.
int32_t CountFontFamilies();

// 0 gives "System"; 1 to n the family names (UTF-8); an empty string out of range.
string GetFontFamilyName(int32_t index);

// The Pango context on the default screen that fonts are listed and tried on, or
// nil without a display. Owned here.
PangoContext* FontPangoContext();

// The language's global functions FontCount and Font(index).
extern "C" {
int32_t getFontCount();
// Raises OutOfBoundsException for an index outside 0 to count - 1.
stringStorage* getFontName(int32_t index);
}
