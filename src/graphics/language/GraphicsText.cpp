// The Graphics class's text: drawing (one line, wrapped or condensed), measuring,
// and the text and pen properties.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/language/GraphicsRoad.h"
#include "runtime/support/VQToolbox.h"

using namespace graphicsroad;

namespace {

enum : uint8_t { kBold = 1, kItalic = 2, kUnderline = 4 };
constexpr int16_t kNoBottom = 0x7FFF;

// Whether the text breaks into lines where it is drawn: at a line feed, a
// carriage return, or a Unicode line or paragraph separator.
bool BreaksIntoLines(const char* bytes, int32_t length) {
  for (int32_t i = 0; i < length; i++) {
    if (bytes[i] == '\n' || bytes[i] == '\r') return true;
    if (i + 2 < length && memcmp(bytes + i, "\xE2\x80", 2) == 0 && (uint8_t(bytes[i + 2]) & 0xFE) == 0xA8) return true;
  }
  return false;
}

// One line of text starting at x, left of what can be shown: its leading
// characters that end before the far edge are dropped; answers where the
// rest starts (still left of 16 bits when the whole line ends before it).
// Text of several lines is left whole: each line starts at x, and a cut
// would move the next line into the first's place.
int64_t CutToFarEdge(Graphics* g, string* text, int64_t x) {
  const string utf8 = text->GetUTF8String();
  const char* bytes = utf8.CString();
  const int32_t length = int32_t(utf8.Length());
  if (BreaksIntoLines(bytes, length)) return x;
  // Character starts, so that no sequence is cut.
  std::vector<int32_t> starts;
  for (int32_t i = 0; i < length; i++)
    if ((uint8_t(bytes[i]) & 0xC0) != 0x80) starts.push_back(i);
  auto widthBefore = [&](size_t k) {
    const int32_t end = k < starts.size() ? starts[k] : length;
    return int64_t(g->StringWidth(string(bytes, uint32_t(end), kEncodingUTF8), true));
  };
  // The most characters whose run still ends before the far edge: the widths
  // of longer runs grow with them.
  size_t low = 0, high = starts.size();
  while (low < high) {
    const size_t mid = (low + high + 1) / 2;
    if (x + widthBefore(mid) < -kFarEdge) low = mid;
    else high = mid - 1;
  }
  if (low == 0) return x;
  const int64_t start = x + widthBefore(low);
  const int32_t from = low < starts.size() ? starts[low] : length;
  *text = string(bytes + from, uint32_t(length - from), kEncodingUTF8);
  return start;
}

__attribute__((noinline)) void DrawText(RuntimeObject* o, stringStorage* text, int32_t x, int32_t y, int32_t width,
                                        bool condense) {
  Graphics* g = Begin(o);
  if (!g) return;
  Origin origin = OriginOf(o);
  if (!text) return;
  string s(text);
  int64_t mx = int64_t(x) + origin.x;
  const int64_t my = int64_t(y) + origin.y;
  // A start the server can take is handed to it as it is: the text runs on
  // into view from there. One line that starts too far left for it loses the
  // characters that lie wholly past the far edge, the rest drawn where they
  // were; other text that starts beyond 16 bits is not drawn (narrowed, its
  // start would wrap into view).
  if (!Fits16Bits(my)) return;
  if (mx < INT16_MIN && width == 0) mx = CutToFarEdge(g, &s, mx);
  if (!Fits16Bits(mx)) return;
  x = int32_t(mx), y = int32_t(my);
  if (condense && width > 0) {
    g->DrawStringCondensed(s, x, y, width, string("..."), 0);
  } else if (width == 0) {
    g->DrawString(s, x, y, 0);
  } else {
    VQ::Rect r{int16_t(y - g->TextAscent()), int16_t(x), kNoBottom, ToFarEdge(int64_t(x) + width)};
    g->DrawStringWrapped(s, r, 0);
  }
}

__attribute__((noinline)) double Width(RuntimeObject* o, stringStorage* text) {
  if (Skipped(o) || !text) return 0.0;
  return AsGraphics(o)->context->StringWidth(string(text), true);
}

__attribute__((noinline)) int32_t Height(RuntimeObject* o, stringStorage* text, int32_t wrapWidth) {
  if (Skipped(o) || !text) return 0;
  return AsGraphics(o)->context->StringHeight(string(text), wrapWidth);
}

__attribute__((noinline)) int32_t Direction(RuntimeObject* o, stringStorage* text) {
  if (Skipped(o)) return 0;
  Graphics* g = AsGraphics(o)->context;
  return text ? g->StringDirection(string(text)) : g->DefaultDirection();
}

enum class Metric { kHeight, kAscent, kSize, kPenWidth, kPenHeight };

__attribute__((noinline)) int32_t Measure(RuntimeObject* o, Metric metric) {
  if (Skipped(o)) return 0;
  Graphics* g = AsGraphics(o)->context;
  switch (metric) {
    case Metric::kHeight: return g->TextHeight();
    case Metric::kAscent: return g->TextAscent();
    case Metric::kSize: return g->TextSize();
    case Metric::kPenWidth: return g->PenWidth();
    case Metric::kPenHeight: return g->PenHeight();
  }
  return 0;
}

__attribute__((noinline)) int32_t StyleBit(RuntimeObject* o, uint8_t bit) {
  if (Skipped(o)) return 0;
  return (AsGraphics(o)->context->StyleBits() & bit) ? 1 : 0;
}

__attribute__((noinline)) void SetStyleBit(RuntimeObject* o, uint8_t bit, int32_t on) {
  Graphics* g = Begin(o);
  if (!g) return;
  g->SetStyleBits(on ? uint8_t(g->StyleBits() | bit) : uint8_t(g->StyleBits() & ~bit));
}

// One side of the pen; the other stays.
__attribute__((noinline)) void SetPen(RuntimeObject* o, bool height, int32_t value) {
  Graphics* g = Begin(o);
  if (!g) return;
  if (height) g->SetPenSize(g->PenWidth(), value);
  else g->SetPenSize(value, g->PenHeight());
}

__attribute__((noinline)) void SetTextSize(RuntimeObject* o, int32_t size) {
  if (Graphics* g = Begin(o)) g->SetTextSize(size);
}

__attribute__((noinline)) stringStorage* TextFont(RuntimeObject* o) {
  if (Skipped(o)) return nullptr;
  return AsGraphics(o)->context->TextFont().ExtractStringStorage();
}

__attribute__((noinline)) void SetTextFont(RuntimeObject* o, stringStorage* name) {
  if (Graphics* g = Begin(o)) g->SetTextFont(string(name));
}

__attribute__((noinline)) uint32_t ForeColor(RuntimeObject* o) {
  if (Skipped(o)) return 0;
  return ColorFromRGB(AsGraphics(o)->context->ForeColor());
}

__attribute__((noinline)) void SetForeColor(RuntimeObject* o, uint32_t rgb) {
  Graphics* g = Begin(o);
  if (!g) return;
  g->SetForeColor(RGBFromColor(rgb));
}

int32_t Field(RuntimeObject* o, int32_t GraphicsObject::*field) { return o ? AsGraphics(o)->*field : 0; }

}  // namespace

extern "C" {

void RuntimeGraphicsDrawString(RuntimeObject* g, stringStorage* text, int32_t x, int32_t y, int32_t width) {
  DrawText(g, text, x, y, width, false);
}
void RuntimeGraphicsDrawStringCondensed(RuntimeObject* g, stringStorage* text, int32_t x, int32_t y,
                                        int32_t width, int32_t condense) {
  DrawText(g, text, x, y, width, condense != 0);
}
int32_t RuntimeGraphicsStringWidth(RuntimeObject* g, stringStorage* text) { return int32_t(Width(g, text)); }
double RuntimeGraphicsStringWidthPrecise(RuntimeObject* g, stringStorage* text) { return Width(g, text); }
int32_t RuntimeGraphicsStringHeight(RuntimeObject* g, stringStorage* text, int32_t wrapWidth) {
  return Height(g, text, wrapWidth);
}
int32_t RuntimeGraphicsStringDirection(RuntimeObject* g, stringStorage* text) { return Direction(g, text); }
int32_t RuntimeGraphicsTextHeight(RuntimeObject* g) { return Measure(g, Metric::kHeight); }
int32_t RuntimeGraphicsTextAscent(RuntimeObject* g) { return Measure(g, Metric::kAscent); }

uint32_t graphicsForeColorGetter(RuntimeObject* g, int32_t) { return ForeColor(g); }
void graphicsForeColorSetter(RuntimeObject* g, int32_t, uint32_t colour) { SetForeColor(g, colour); }
stringStorage* graphicsTextFontGetter(RuntimeObject* g, int32_t) { return TextFont(g); }
void graphicsTextFontSetter(RuntimeObject* g, int32_t, stringStorage* name) { SetTextFont(g, name); }
int32_t graphicsTextSizeGetter(RuntimeObject* g, int32_t) { return Measure(g, Metric::kSize); }
void graphicsTextSizeSetter(RuntimeObject* g, int32_t, int32_t size) { SetTextSize(g, size); }
int32_t graphicsCopiesGetter(RuntimeObject* g, int32_t) { return Field(g, &GraphicsObject::copies); }
int32_t graphicsFirstPageGetter(RuntimeObject* g, int32_t) { return Field(g, &GraphicsObject::firstPage); }
int32_t graphicsLastPageGetter(RuntimeObject* g, int32_t) { return Field(g, &GraphicsObject::lastPage); }
int32_t graphicsBoldGetter(RuntimeObject* g, int32_t) { return StyleBit(g, kBold); }
void graphicsBoldSetter(RuntimeObject* g, int32_t, int32_t on) { SetStyleBit(g, kBold, on); }
int32_t graphicsItalicGetter(RuntimeObject* g, int32_t) { return StyleBit(g, kItalic); }
void graphicsItalicSetter(RuntimeObject* g, int32_t, int32_t on) { SetStyleBit(g, kItalic, on); }
int32_t graphicsUnderlineGetter(RuntimeObject* g, int32_t) { return StyleBit(g, kUnderline); }
void graphicsUnderlineSetter(RuntimeObject* g, int32_t, int32_t on) { SetStyleBit(g, kUnderline, on); }
int32_t graphicsPenWidthGetter(RuntimeObject* g, int32_t) { return Measure(g, Metric::kPenWidth); }
void graphicsPenWidthSetter(RuntimeObject* g, int32_t, int32_t width) { SetPen(g, false, width); }
int32_t graphicsPenHeightGetter(RuntimeObject* g, int32_t) { return Measure(g, Metric::kPenHeight); }
void graphicsPenHeightSetter(RuntimeObject* g, int32_t, int32_t height) { SetPen(g, true, height); }
int32_t graphicsUseOldRendererGetter(RuntimeObject*, int32_t) { return 0; }
void graphicsUseOldRendererSetter(RuntimeObject* g, int32_t, int32_t) { Skipped(g); }

}  // extern "C"
