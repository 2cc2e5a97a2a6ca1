// The seven interface colours, taken once from a GTK style.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

struct UIColour {
  uint16_t red, green, blue;
};

// Indexes: 0 bg[SELECTED], 1 dark[NORMAL], 2 bg[NORMAL], 3 text[NORMAL],
// 4 base[NORMAL], 5 bg[ACTIVE], 6 fg[INSENSITIVE].
constexpr int32_t kUIColourCount = 7;

// Copies the colours from the style the first time it is given one; later calls
// and nil change nothing.
void CaptureStyleColours(GtkStyle* style);

// The colour; black until captured and for an index outside 0 to 6.
UIColour GetSystemColor(int32_t index);

// Forgets the captured colours (tests), so the next style is taken again.
void ForgetStyleColours();
