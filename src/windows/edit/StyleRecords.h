// The style record string: one record per character, back to back, which
// applications store and give back. A record is a flags byte (bit 0 bold,
// bit 1 italic, bit 2 underline, bit 3 a font name follows, bit 4 a colour
// follows), then, with bit 3, a length byte and that many bytes of the font
// family; with bit 4, red, green and blue as one byte each; last the size
// byte. A font name is written only where it differs (without case) from the
// last one written, the first comparison being against "System"; a colour
// only when it is not black.
//
// Plain code over a per-character view of the styles, without GTK, so that
// the reader can be fuzzed: the reader checks every field against the bytes
// that remain and stops at a record that does not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One character's style as the edit pane answers it.
struct CharStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::string font;  // the family as the pane answers it ("System" for the desktop's)
  uint16_t red = 0, green = 0, blue = 0;  // 16-bit channels
  int32_t size = 0;

  bool IsBlack() const { return red == 0 && green == 0 && blue == 0; }
};

enum : uint8_t {
  kRecordBold = 1,
  kRecordItalic = 2,
  kRecordUnderline = 4,
  kRecordFont = 8,
  kRecordColor = 16,
};

// Builds the string one character at a time; the buffer grows as needed.
class StyleRecordWriter {
 public:
  void Append(const CharStyle& style);
  // The same style for count characters in a row.
  void AppendRepeated(const CharStyle& style, int32_t count);
  const std::string& Bytes() const { return mBytes; }

 private:
  std::string mBytes;
  std::string mLastFont = "System";
};

// One record as read back: the font is the last one a record named, when any did.
struct StyleRecord {
  uint8_t flags = 0;
  bool hasFont = false;
  std::string font;
  bool hasColor = false;
  uint16_t red = 0, green = 0, blue = 0;  // the bytes times 257
  uint8_t size = 0;                       // unsigned; 0 stands for the default size
};

class StyleRecordReader {
 public:
  StyleRecordReader(const void* bytes, size_t length)
      : mBytes(static_cast<const uint8_t*>(bytes)), mLength(length) {}
  // The next record; false at the end and at a record cut short.
  bool Next(StyleRecord* out);
  // Whether reading stopped at a record that did not fit.
  bool Truncated() const { return mTruncated; }

 private:
  const uint8_t* mBytes;
  size_t mLength;
  size_t mOffset = 0;
  bool mHasFont = false;
  std::string mFont;
  bool mTruncated = false;
};

// Case-blind comparison of ASCII letters, as font names are compared.
bool SameFontName(const std::string& a, const std::string& b);
