// The default UI colours and text style that drawing starts from.
#pragma once

#include <cstdint>

#include "graphics/context/TextStyle.h"

// Empty until start-up fills it.
extern TextStyle gDefaultTextStyle;
extern uint32_t gDefaultForeColor;  // 0x00RRGGBB
extern uint32_t gDefaultBackColor;

// Sets the default UI colours and the default text style ("System" as ASCII, 10, plain).
void InitGraphicsDefaults();
