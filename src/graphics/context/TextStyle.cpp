// Comparing, copying and the style-bit view of a TextStyle.
#include "graphics/context/TextStyle.h"

// Keeps a style's fields and its bit form in step, and lets a caller learn from Assign whether
// anything changed.
int32_t TextStyle::Assign(const TextStyle& other) {
  if (fontName.CompareWithCase(other.fontName) == 0 && size == other.size && bold == other.bold &&
      italic == other.italic && underline == other.underline) {
    return 0;
  }
  fontName = other.fontName;
  size = other.size;
  bold = other.bold;
  italic = other.italic;
  underline = other.underline;
  return 1;
}

uint8_t TextStyle::StyleBits() const {
  return uint8_t((bold ? kStyleBold : 0) | (italic ? kStyleItalic : 0) | (underline ? kStyleUnderline : 0));
}

// Adds to what is on: bits 5 applied to an italic style leave bold, italic and underline set.
void TextStyle::SetStyleBits(uint8_t bits) {
  if (bits & kStyleBold) bold = 1;
  if (bits & kStyleItalic) italic = 1;
  if (bits & kStyleUnderline) underline = 1;
}
