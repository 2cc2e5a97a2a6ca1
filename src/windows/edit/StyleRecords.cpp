// The style record string's writer and its bounds-checked reader.
#include "windows/edit/StyleRecords.h"

#include <algorithm>

#include "runtime/strings/UStr.h"

// Sizes are compared first, so the shared length passed on fits both strings.
bool SameFontName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ustrncasecmpASCII(a.data(), b.data(), a.size()) == 0;
}

void StyleRecordWriter::Append(const CharStyle& style) {
  uint8_t flags = (style.bold ? kRecordBold : 0) | (style.italic ? kRecordItalic : 0) |
                  (style.underline ? kRecordUnderline : 0);
  const bool font = !SameFontName(style.font, mLastFont);
  const bool color = !style.IsBlack();
  if (font) flags |= kRecordFont;
  if (color) flags |= kRecordColor;
  mBytes += char(flags);
  if (font) {
    // The length travels in one byte: a longer name is cut, so the byte still matches.
    size_t n = std::min<size_t>(style.font.size(), 255);
    mBytes += char(n);
    mBytes.append(style.font, 0, n);
    // The name is remembered as cut, which is also what the reader will hold for the records that
    // follow.
    mLastFont = style.font.substr(0, n);
  }
  if (color) {
    // Dividing by 257 maps 0..65535 onto 0..255, and the reader's multiplication restores both
    // ends exactly: 65535 gives 255 and back. Values between may round down: 1000 gives 3, read
    // back as 771.
    mBytes += char(style.red / 257);
    mBytes += char(style.green / 257);
    mBytes += char(style.blue / 257);
  }
  mBytes += char(std::clamp<int32_t>(style.size, 0, 255));
}

void StyleRecordWriter::AppendRepeated(const CharStyle& style, int32_t count) {
  if (count <= 0) return;
  size_t before = mBytes.size();
  Append(style);
  // Later records of the run name no font: it was just written.
  if (count > 1) {
    size_t first = before;
    std::string rest;
    rest += char(uint8_t(mBytes[first]) & ~kRecordFont);
    // Skips the flags byte and any font field. Bold 12 in a new font "Arial" is 9, 5, five
    // letters, 12: skip is 7 and rest becomes 1, 12, so a count of 3 takes 8 + 2 + 2 bytes.
    size_t skip = 1 + ((uint8_t(mBytes[first]) & kRecordFont) ? 1 + uint8_t(mBytes[first + 1]) : 0);
    rest.append(mBytes, first + skip, std::string::npos);
    mBytes.reserve(mBytes.size() + rest.size() * size_t(count - 1));
    for (int32_t i = 1; i < count; ++i) mBytes += rest;
  }
}

bool StyleRecordReader::Next(StyleRecord* out) {
  if (mOffset >= mLength) return false;
  size_t at = mOffset;
  // Subtracting cannot wrap, since at never passes mLength; adding n to at could.
  auto need = [&](size_t n) { return mLength - at >= n; };
  const uint8_t flags = mBytes[at++];
  std::string font;
  bool hasFont = mHasFont;
  if (flags & kRecordFont) {
    if (!need(1)) return mTruncated = true, false;
    size_t n = mBytes[at++];
    if (!need(n)) return mTruncated = true, false;
    font.assign(reinterpret_cast<const char*>(mBytes + at), n);
    at += n;
    hasFont = true;
  }
  uint8_t rgb[3] = {0, 0, 0};
  if (flags & kRecordColor) {
    if (!need(3)) return mTruncated = true, false;
    std::copy(mBytes + at, mBytes + at + 3, rgb);
    at += 3;
  }
  if (!need(1)) return mTruncated = true, false;
  const uint8_t size = mBytes[at++];

  // Reader state and out change only from here on, once the whole record has fitted. A truncated
  // record leaves mOffset at its start, so further calls fail there again.
  mOffset = at;
  if (flags & kRecordFont) mFont = std::move(font);
  mHasFont = hasFont;
  out->flags = flags;
  out->hasFont = mHasFont;
  out->font = mHasFont ? mFont : std::string();
  out->hasColor = (flags & kRecordColor) != 0;
  out->red = uint16_t(rgb[0] * 257);
  out->green = uint16_t(rgb[1] * 257);
  out->blue = uint16_t(rgb[2] * 257);
  out->size = size;
  return true;
}
