// Start-up defaults of the drawing code.
#include "graphics/GraphicsDefaults.h"

// Keeps default colours that are set from static initialisation, and a text style whose font and
// size arrive only when InitGraphicsDefaults runs.
TextStyle gDefaultTextStyle;
uint32_t gDefaultForeColor = 0x000000;
uint32_t gDefaultBackColor = 0xFFFFFF;

void InitGraphicsDefaults() {
  TextStyle style;
  style.fontName = string("System");
  style.size = 10;
  gDefaultTextStyle = style;
  gDefaultForeColor = 0x000000;
  gDefaultBackColor = 0xFFFFFF;
}
