// Start-up defaults of the drawing code.
#include "graphics/GraphicsDefaults.h"

TextStyle gDefaultTextStyle{string(), 10, false, false, false};
uint32_t gDefaultForeColor = 0x000000;
uint32_t gDefaultBackColor = 0xFFFFFF;

void InitGraphicsDefaults() {
  gDefaultTextStyle = TextStyle{string("System"), 10, false, false, false};
  gDefaultForeColor = 0x000000;
  gDefaultBackColor = 0xFFFFFF;
}
