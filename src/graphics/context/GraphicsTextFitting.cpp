// Fitting text into a width: CharsThatFit finds the longest prefix narrower than
// a width with few measurements (an estimate from the width of "a", a gallop
// from there, then bisection between a prefix known to fit and one known not
// to), and DrawStringCondensed shortens a text behind a suffix.
#include <cstdint>

#include "graphics/context/Graphics.h"
#include "runtime/text/CharacterModel.h"

namespace {

// The starting gallop step in bytes and the factor applied to the width of "a"
// for the first estimate, by the text's encoding.
struct FitSteps {
  int64_t step;
  double factor;
};

FitSteps StepsFor(uint32_t encoding) {
  switch (encoding) {
    case kEncodingASCII: return {1, 1.0};
    case kEncodingUTF8: return {6, 1.1};
    case kEncodingUTF16: return {2, 2.0};
    default: return {2, 1.8};
  }
}

// Character boundaries of a text: byte offsets where a character starts, and
// the length. Other byte encodings are single-byte in this runtime's character
// model, so every offset is a boundary there.
class Boundaries {
 public:
  Boundaries(const string& text)
      : mBytes(reinterpret_cast<const unsigned char*>(text.CString())),
        mLength(text.Length()),
        mForm(CharacterFormOf(text.IsEmpty() ? kEncodingASCII : text.Encoding())) {}

  // The boundary at or before n (0 <= n <= length).
  int32_t AtOrBefore(int32_t n) const {
    switch (mForm) {
      case CharacterForm::kUTF8:
        while (n > 0 && n < mLength && IsContinuation(mBytes[n])) --n;
        return n;
      case CharacterForm::kUTF16: return n & ~1;
      case CharacterForm::kBytes: break;
    }
    return n;
  }

  // The first boundary after n, or -1 when there is none up to the length.
  int32_t After(int32_t n) const {
    int32_t m = n + (mForm == CharacterForm::kUTF16 ? 2 : 1);
    if (mForm == CharacterForm::kUTF8) {
      while (m < mLength && IsContinuation(mBytes[m])) ++m;
    }
    return m <= mLength ? m : -1;
  }

 private:
  static bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
  const unsigned char* mBytes;
  int32_t mLength;
  CharacterForm mForm;
};

}  // namespace

int Graphics::CharsThatFit(const string& text, int width) {
  const int32_t length = text.Length();
  if (StringWidth(text, false) < width) return length;
  const uint32_t encoding = text.IsEmpty() ? kEncodingASCII : text.Encoding();
  const FitSteps steps = StepsFor(encoding);
  const Boundaries bounds(text);
  auto fits = [&](int32_t n) { return StringWidth(string(text.CString(), uint32_t(n), encoding), false) < width; };

  // A width of "a" of 0 or less (no font, no owner) gives no estimate: the
  // search starts at 0.
  int32_t estimate = 0;
  double unit = StringWidth(string("a"), false) * steps.factor;
  if (unit > 0) {
    double e = width / unit;
    estimate = e <= 0 ? 0 : e >= length ? length : int32_t(e);
  }

  // lo: a prefix that fits (or 0); hi: one that does not (the whole text does not).
  int32_t lo = 0, hi = length;
  int32_t n = bounds.AtOrBefore(estimate);
  if (n > 0 && n < length) {
    int64_t step = steps.step;
    if (fits(n)) {
      lo = n;
      while (lo + step < hi) {
        int32_t p = bounds.AtOrBefore(int32_t(lo + step));
        if (p <= lo) p = bounds.After(lo);
        if (p < 0 || p >= hi) break;
        if (!fits(p)) {
          hi = p;
          break;
        }
        lo = p;
        step *= 2;
      }
    } else {
      hi = n;
      while (hi - step > lo) {
        int32_t p = bounds.AtOrBefore(int32_t(hi - step));
        if (p <= lo) break;
        if (fits(p)) {
          lo = p;
          break;
        }
        hi = p;
        step *= 2;
      }
    }
  }
  for (;;) {
    int32_t m = bounds.AtOrBefore(lo + (hi - lo) / 2);
    if (m <= lo) m = bounds.After(lo);
    if (m < 0 || m >= hi) break;
    if (fits(m)) {
      lo = m;
    } else {
      hi = m;
    }
  }
  return lo;
}

void Graphics::DrawStringCondensed(string& text, int x, int y, int width, const string& suffix, int flags) {
  if (!OwnerPane()) return;
  const uint8_t remembered = StyleBits();
  PrepareDrawing();
  PrepareFont();
  bool condensed = false;
  int w = int(StringWidth(text, false));
  if (w > width) {
    SetStyleBits(uint8_t(remembered | kStyleCondensed));
    condensed = true;
    w = int(StringWidth(text, false));
  }
  bool drawSuffix = false;
  if (w > width) {
    int suffixWidth = int(StringWidth(suffix, false));
    if (suffixWidth < width) {
      text = string(text.CString(), uint32_t(CharsThatFit(text, width - suffixWidth)), text.Encoding());
      w = int(StringWidth(text, false));
      drawSuffix = true;
    } else {
      text = string();
    }
  }
  if (!text.IsEmpty()) DrawString(text, x, y, flags);
  if (drawSuffix) DrawString(suffix, x + w, y, flags);
  if (condensed) SetStyleBits(remembered);
}
