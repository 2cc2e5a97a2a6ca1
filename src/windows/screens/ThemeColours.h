// The theme layer: colours of the control look by colour kind, and the theme
// state and flags, which this desktop does not vary.
#pragma once

#include <cstdint>

#include "windows/UIColours.h"

// Kind 0 to 7: kinds 0, 1, 2, 5 and 6 are the UI colours 1 to 5, kinds 3, 4 and 7
// white, grey (0xAAAA) and black. Any other kind answers black. Either output
// may be nil; colour receives 0xRRGGBB, each channel the 16-bit one over 257.
void GetThemeColor(int32_t kind, UIColour* rgb, int32_t* colour);

void InitTheme();
int32_t GetThemeState();
bool GetThemeFlag1();
bool GetThemeFlag3();

// Keeps the theme state over a scope; the state never changes here.
class ThemeStateSaver {
 public:
  ThemeStateSaver() = default;
  ThemeStateSaver(const ThemeStateSaver&) = delete;
  ThemeStateSaver& operator=(const ThemeStateSaver&) = delete;
};
