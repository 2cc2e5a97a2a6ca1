// Theme colours by kind over the UI colours taken from the GTK style.
#include "windows/screens/ThemeColours.h"

namespace {

struct ThemeColourEntry {
  uint16_t channel;     // the table value, the same in red, green and blue
  int32_t systemIndex;  // the UI colour used instead; -1: the table value
};

constexpr ThemeColourEntry kThemeColours[] = {
    {0x0000, 1}, {0xDDDD, 2}, {0x0000, 3}, {0xFFFF, -1}, {0xAAAA, -1}, {0xFFFF, 4}, {0xAAAA, 5}, {0x0000, -1},
};
constexpr int32_t kThemeColourCount = sizeof kThemeColours / sizeof kThemeColours[0];

}  // namespace

void GetThemeColor(int32_t kind, UIColour* rgb, int32_t* colour) {
  UIColour c = {0, 0, 0};
  if (kind >= 0 && kind < kThemeColourCount) {
    const ThemeColourEntry& entry = kThemeColours[kind];
    if (entry.systemIndex >= 0) {
      c = GetSystemColor(entry.systemIndex);
    } else {
      c = {entry.channel, entry.channel, entry.channel};
    }
  }
  if (rgb) *rgb = c;
  if (colour) *colour = int32_t((c.red / 257) << 16 | (c.green / 257) << 8 | (c.blue / 257));
}

void InitTheme() {}
int32_t GetThemeState() { return 0; }
bool GetThemeFlag1() { return false; }
bool GetThemeFlag3() { return false; }
