// The style record string without a pane: the bytes written for given
// styles, what the reader makes of damaged strings, and the sanitiser that
// makes file text fit for GTK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/edit/StyleRecords.h"
#include "windows/edit/Utf8Sanitiser.h"

namespace style_records_test {

// Builds a style from the fields these tests vary. Only the red channel can be set; green and blue
// keep the defaults of CharStyle.
CharStyle Style(bool bold, const std::string& font, int32_t size, uint16_t red = 0) {
  CharStyle s;
  s.bold = bold;
  s.font = font;
  s.size = size;
  s.red = red;
  return s;
}

// One writer takes all the styles, because it leaves out a font that has not changed since the
// style before; a writer for each style would lose that.
std::string Write(const std::vector<CharStyle>& styles) {
  StyleRecordWriter w;
  for (const CharStyle& s : styles) w.Append(s);
  return w.Bytes();
}

// Reads until Next refuses. A clean end and a damaged record both stop the loop, so a caller that
// must tell them apart passes truncated, which is filled in after the last read.
std::vector<StyleRecord> ReadAll(const std::string& bytes, bool* truncated = nullptr) {
  StyleRecordReader r(bytes.data(), bytes.size());
  std::vector<StyleRecord> out;
  StyleRecord one;
  while (r.Next(&one)) out.push_back(one);
  if (truncated) *truncated = r.Truncated();
  return out;
}

// A record is a flag byte, then the optional parts it announces, then a size byte. In the Courier
// case 0x08 announces a font, 0x07 is its length and 0x0c the size 12; the next record is just
// 0x01 for bold and 0x0e for 14, since "courier" differs only in case. Red 0xFF00 is 65280, and
// divided by 257 that gives 254, or 0xfe. Expected strings holding zero bytes need their explicit
// lengths, or they would end at the first one.
TEST(StyleRecords, WritesTheStoredFormatByteForByte) {
  struct Case {
    const char* what;
    std::vector<CharStyle> styles;
    std::string bytes;
  };
  const std::string longName(300, 'x');
  const Case cases[] = {
      {"bold then plain in the default font at 12", {Style(true, "System", 12), Style(false, "System", 12)},
       std::string("\x01\x0c\x00\x0c", 4)},
      {"a seven-letter font after the default, then the same font",
       {Style(false, "System", 12), Style(false, "Courier", 12), Style(true, "courier", 14)},
       std::string("\x00\x0c\x08\x07" "Courier\x0c\x01\x0e", 14)},
      {"a colour only when not black; each channel / 257", {Style(false, "System", 9, 0xFF00)},
       std::string("\x10\xfe\x00\x00\x09", 5)},
      {"a name longer than 255 bytes is cut so its length byte matches", {Style(false, longName, 12)},
       std::string("\x08\xff", 2) + std::string(255, 'x') + "\x0c"},
      {"sizes beyond a byte are written as 255", {Style(false, "System", 300)}, std::string("\x00\xff", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Write(c.styles), c.bytes);
  }
}

// AppendRepeated must give the same bytes as appending the style one by one: the font appears in
// the first record alone, the colour in all three.
TEST(StyleRecords, RepeatedStylesWriteTheFontOnce) {
  StyleRecordWriter repeated;
  repeated.AppendRepeated(Style(true, "Courier", 12, 0x1234), 3);
  EXPECT_EQ(repeated.Bytes(), Write({Style(true, "Courier", 12, 0x1234), Style(true, "Courier", 12, 0x1234),
                                     Style(true, "Courier", 12, 0x1234)}));
}

// The red 0x1414 is 20 times 257, so it survives being stored in one byte; a value that is no
// multiple of 257 would lose its remainder.
TEST(StyleRecords, ReadsBackWhatWasWritten) {
  std::vector<CharStyle> styles = {Style(true, "System", 12), Style(false, "Courier", 200, 0x1414),
                                   Style(false, "Courier", 10)};
  std::vector<StyleRecord> records = ReadAll(Write(styles));
  // Stops the test here if a record is missing, before the indexing below could run past the
  // vector.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].flags, kRecordBold);
  EXPECT_FALSE(records[0].hasFont);  // nothing named a font yet
  EXPECT_EQ(records[1].font, "Courier");
  EXPECT_EQ(records[1].size, 200);  // unsigned, not -56
  EXPECT_EQ(records[1].red, 0x1414);
  EXPECT_TRUE(records[2].hasFont);  // the last font named carries on
  EXPECT_EQ(records[2].font, "Courier");
  EXPECT_FALSE(records[2].hasColor);
}

TEST(StyleRecords, DamagedStringsStopAtTheFirstRecordThatDoesNotFit) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t records;
    bool truncated;
  };
  const Case cases[] = {
      {"empty", "", 0, false},
      {"font length past the end", std::string("\x00\x0c\x08\x09" "Cour", 8), 1, true},
      {"font length byte missing", std::string("\x08", 1), 0, true},
      {"colour cut short", std::string("\x10\x01\x02", 3), 0, true},
      {"size byte missing", std::string("\x01\x0c\x01", 3), 1, true},
      {"unknown flag bits read as a plain record", std::string("\xe0\x0c", 2), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy of exactly the string's size, so reading past it is caught.
    std::vector<char> exact(c.bytes.begin(), c.bytes.end());
    // ReadAll would not do here: the std::string it reads from has a zero byte after its end,
    // which could hide a read one byte too far. For the empty case data() may be null, with a size
    // of 0.
    StyleRecordReader r(exact.data(), exact.size());
    StyleRecord one;
    size_t n = 0;
    while (r.Next(&one)) ++n;
    EXPECT_EQ(n, c.records);
    EXPECT_EQ(r.Truncated(), c.truncated);
  }
}

// A sequence that begins well but is cut short becomes one replacement character, so E2 82 gives
// one. Where the second byte already rules the sequence out, each byte is replaced by itself: ED
// A0 80 gives three.
TEST(Utf8Sanitiser, ReplacesWhatGtkRefuses) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* what;
    std::string in, out;
  };
  const Case cases[] = {
      {"valid text unchanged", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"NUL bytes", std::string("a\0b", 3), "a" + fffd + "b"},
      {"a sequence cut by the end", "x\xE2\x82", "x" + fffd},
      {"a sequence cut by another character", "\xE2\x82x", fffd + "x"},
      {"overlong form", "\xC0\xAF", fffd + fffd},
      {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"stray continuation and 0xFF", "\x80\xFF", fffd + fffd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The size is passed along, so text after a NUL byte is still converted.
    EXPECT_EQ(SanitiseUTF8(c.in.data(), c.in.size()), c.out);
  }
}

}  // namespace style_records_test
