// A drawing context without a display: it measures text with fixed widths per
// character, keeps a clip, and records what it was asked to draw.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "graphics/context/Graphics.h"
#include "runtime/arrays/RuntimeArray.h"

// Stands in for a native context by answering measurements from a table and writing down each draw
// call. Measuring splits the text into code points by its encoding, adds up their widths and
// applies the condensed factor if that style bit is set. The state setters it doesn't override
// stay with the base class, so the logic under test runs on real state. FrameRect also copies that
// state during the call, because callers may restore it right afterwards.
class MeasuringGraphics : public Graphics {
 public:
  struct Drawn {
    std::string text;
    int x, y;
    uint8_t styleBits;
  };

  explicit MeasuringGraphics(Pane* owner, double charWidth = 1.0) : Graphics(owner), mCharWidth(charWidth) {}

  // Width of one character (a code point; UTF-16 counts units), by default charWidth.
  void SetWidth(uint32_t codePoint, double width) { mWidths[codePoint] = width; }
  // What measuring the one-letter text "a" answers (the estimate of CharsThatFit).
  void SetProbeWidth(double width) { mProbeWidth = width; }
  // Condensed text measures this fraction of its plain width.
  void SetCondensedFactor(double factor) { mCondensedFactor = factor; }

  double StringWidth(const string& text, bool) override {
    ++measurements;
    // The probe answer applies only to the text "a" alone; an "a" inside a longer text is measured
    // like other characters.
    if (mProbeWidth && text.Length() == 1 && text.CString()[0] == 'a') return *mProbeWidth;
    double w = 0;
    for (uint32_t c : CodePoints(text)) {
      auto it = mWidths.find(c);
      w += it == mWidths.end() ? mCharWidth : it->second;
    }
    return (mStyleBits & kStyleCondensed) ? w * mCondensedFactor : w;
  }
  void DrawString(const string& text, int x, int y, int) override {
    // The style bits are stored with each text because DrawStringCondensed puts the old style back
    // before it returns.
    drawn.push_back(Drawn{std::string(text.CString(), size_t(text.Length())), x, y, StyleBits()});
  }
  void SetStyleBits(uint8_t bits) override {
    styleCalls.push_back(bits);
    // The base class must still get the bits, since StringWidth and DrawString read them back from
    // there.
    Graphics::SetStyleBits(bits);
  }
  void PrepareDrawing() override { calls.push_back("PrepareDrawing"); }
  void PrepareFont() override { calls.push_back("PrepareFont"); }
  void BeginPictureDraw() override { calls.push_back("BeginPictureDraw"); }
  void FrameRect(const VQ::Rect& r) override {
    calls.push_back("FrameRect");
    clipWhileDrawing = mClip;
    foreWhileDrawing = mForeColor;
    originXWhileDrawing = mOriginX;
    patternWhileDrawing = mPattern;
    framed = r;
  }
  void EraseRect(const VQ::Rect& r) override {
    calls.push_back("EraseRect");
    erased = r;
  }
  void DrawPolygon(RuntimeArray* points, bool) override {
    polygon.clear();
    // Element 0 is copied as well, and an upper bound of -1 leaves the list empty.
    for (int32_t i = 0; i <= RuntimeUBound(points); ++i) polygon.push_back(RuntimeDirectReadIntArray(points, i));
    clipWhileDrawing = mClip;
  }
  void LineTo(int x, int y) override {
    // The pen is recorded as the start but not moved to the end point.
    lines.push_back({mPenX, mPenY, x, y});
  }

  bool HasClip() override { return mClip.has_value(); }
  void SetClipRect(const VQ::Rect& r) override { mClip = r; }
  void SetClip(const VQ::Rect* r) override {
    if (r) {
      mClip = *r;
    } else {
      mClip.reset();
    }
  }
  // The pointer leads into mClip, so its contents change with the next SetClip and it must not be
  // kept beyond that.
  const VQ::Rect* GetClip() override { return mClip ? &*mClip : nullptr; }

  int measurements = 0;
  std::vector<Drawn> drawn;
  std::vector<uint8_t> styleCalls;
  std::vector<std::string> calls;
  std::vector<std::vector<int>> lines;
  std::vector<int32_t> polygon;
  std::optional<VQ::Rect> clipWhileDrawing;
  RGBColor foreWhileDrawing;
  int originXWhileDrawing = 0;
  Pattern8 patternWhileDrawing;
  VQ::Rect erased{};
  VQ::Rect framed{};

 private:
  static std::vector<uint32_t> CodePoints(const string& text) {
    std::vector<uint32_t> out;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text.CString());
    int32_t n = text.Length();
    if (text.Encoding() == kEncodingUTF16) {
      // Units are read low byte first, a surrogate pair counts as two characters, and an odd last
      // byte is ignored.
      for (int32_t i = 0; i + 1 < n; i += 2) out.push_back(uint32_t(b[i] | b[i + 1] << 8));
    } else if (text.Encoding() == kEncodingUTF8) {
      for (int32_t i = 0; i < n;) {
        int32_t start = i++;
        while (i < n && (b[i] & 0xC0) == 0x80) ++i;
        // The mask keeps the payload bits of the lead byte. For E4 B8 AD the length is 3, so 0x3F
        // >> 2 = 0x0F leaves 4, and the two following bytes extend it to 0x138 and then 0x4E2D.
        uint32_t c = b[start] < 0x80 ? b[start] : b[start] & (0x3F >> (i - start - 1));
        for (int32_t k = start + 1; k < i; ++k) c = c << 6 | (b[k] & 0x3F);
        out.push_back(c);
      }
    } else {
      for (int32_t i = 0; i < n; ++i) out.push_back(b[i]);
    }
    return out;
  }

  double mCharWidth;
  std::map<uint32_t, double> mWidths;
  // This is optional rather than a marker value because 0 and -1 are both answers that tests set.
  std::optional<double> mProbeWidth;
  double mCondensedFactor = 1.0;
  std::optional<VQ::Rect> mClip;
};

inline bool operator==(const VQ::Rect& a, const VQ::Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
