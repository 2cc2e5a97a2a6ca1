// The font record of drawing contexts and controls: a family name, a point size
// and the bold, italic and underline flags, which travel as one byte of bits.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

typedef struct _PangoFontDescription PangoFontDescription;

// Style bits of a TextStyle and of a Graphics; only a Graphics knows condensed.
enum : uint8_t {
  kStyleBold = 1,
  kStyleItalic = 2,
  kStyleUnderline = 4,
  kStyleCondensed = 8,
};

struct TextStyle {
  string fontName;  // "System" is the desktop's interface font; empty until set
  uint8_t bold = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  int16_t size = 0;

  // Copies other when it differs (font name compared case-sensitively, size or a
  // flag): 1 when something was copied, 0 when the styles were already equal.
  int32_t Assign(const TextStyle& other);
  uint8_t StyleBits() const;
  // Turns on the flags whose bits are set; never clears one.
  void SetStyleBits(uint8_t bits);

  // A Pango description of the font (caller frees): the family the name stands
  // for at the GTK size, the first face of an installed family of that name (any
  // case) when there is one, the interface font when the font does not load;
  // italic and weight 700 or 400 as the flags say (graphics/FontFamilies.cpp).
  PangoFontDescription* MakePangoFontDescription() const;
};
