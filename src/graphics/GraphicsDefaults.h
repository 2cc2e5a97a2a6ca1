// The default UI colours and text style that drawing starts from.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

struct TextStyle {
  string fontName;
  double size;
  bool bold, italic, underline;
};

extern TextStyle gDefaultTextStyle;
extern uint32_t gDefaultForeColor;  // 0x00RRGGBB
extern uint32_t gDefaultBackColor;

// Sets the default UI colours and the default text style ("System", 10, plain).
void InitGraphicsDefaults();
