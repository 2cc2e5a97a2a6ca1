// The static text's own drawing rules.
#include "controls/display/StaticTextLayout.h"

// Turns a static text's string, alignment and colour into what its own drawing needs; scanning
// bytes, it cuts "a\r\n\nb" into "a", "" and "b", each keeping the source encoding.
std::vector<string> SplitStaticTextLines(const string& text) {
  std::vector<string> lines;
  const char* bytes = text.CString();
  uint32_t length = uint32_t(text.Length());
  uint32_t start = 0;
  for (uint32_t i = 0; i < length; ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back(string(bytes + start, i - start, text.Encoding()));
    if (bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(string(bytes + start, length - start, text.Encoding()));
  return lines;
}

int StaticTextLineLeft(int left, int right, int width, int alignment) {
  if (alignment == 1) return left + (right - left - width) / 2;
  if (alignment == 2) return right - width;
  return left;
}

RGBColor StaticTextColor(int32_t color, bool enabled) {
  RGBColor c = RGBFromColor(uint32_t(color));
  // White, 65535, dims to 40959; the sum needs 32 bits.
  if (!enabled)
    for (uint16_t* channel : {&c.red, &c.green, &c.blue}) *channel = uint16_t((uint32_t(*channel) + 98304) / 4);
  return c;
}
