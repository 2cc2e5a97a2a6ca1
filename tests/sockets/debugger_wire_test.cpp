// The debugger's wire format on tables of cases: number fields both ways
// (padding, truncation, digits that are not the protocol's), text fields both
// ways, line layout, the splitting of received bytes into lines and the
// longest line taken.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sockets/debugger/DebuggerWire.h"

namespace debugger_wire_test {

std::string WireText(const string& s) { return std::string(s.CString(), size_t(s.Length())); }
string WireString(const std::string& s) { return string(s.data(), uint32_t(s.size()), kEncodingUTF8); }

TEST(DebuggerWire, BytesFromHexPadsTruncatesAndCountsStrangeDigitsAsZero) {
  struct Case {
    const char* text;
    int32_t n;
    uint64_t expected;
  } cases[] = {
      {"FF", 4, 255},                              // short: zero-padded on the left
      {"000000FF", 1, 255},                        // long: its last two digits
      {"", 4, 0},                                  // empty
      {"ff", 1, 0},                                // lower case is not a digit here
      {"1A2B", 2, 0x1A2B},                         // most significant first
      {"G1", 1, 0x01},                             // a G counts as 0
      {"1G", 1, 0x10},
      {"0123456789ABCDEF", 8, 0x0123456789ABCDEFull},
      {"FFFFFFFFFFFFFFFFFF", 8, ~0ull},            // longer than any field
  };
  for (const Case& c : cases) {
    // Whatever the field's bytes held before must go; the byte after them stays.
    uint8_t out[9];
    memset(out, 0xA5, sizeof out);
    BytesFromHex(string(c.text), out, c.n);
    uint64_t got = 0;
    memcpy(&got, out, size_t(c.n));
    EXPECT_EQ(got, c.expected) << c.text << " into " << c.n;
    EXPECT_EQ(out[c.n], 0xA5) << c.text << " into " << c.n;
  }
}

TEST(DebuggerWire, HexFromBytesIsFixedWidthUpperCase) {
  uint64_t one = 1;
  EXPECT_EQ(WireText(HexFromBytes(&one, 8)), "0000000000000001");
  uint32_t v255 = 255;
  EXPECT_EQ(WireText(HexFromBytes(&v255, 4)), "000000FF");
  uint16_t v = 0x1A2B;
  EXPECT_EQ(WireText(HexFromBytes(&v, 2)), "1A2B");
  uint8_t b = 0xC3;
  EXPECT_EQ(WireText(HexFromBytes(&b, 1)), "C3");
  // Every width reads back to the value it wrote.
  uint64_t value = 0xFEDCBA9876543210ull;
  for (int32_t n : {1, 2, 4, 8}) {
    uint64_t back = 0;
    BytesFromHex(HexFromBytes(&value, n), &back, n);
    uint64_t mask = n == 8 ? ~0ull : (1ull << (8 * n)) - 1;
    EXPECT_EQ(back, value & mask) << n;
  }
}

TEST(DebuggerWire, TextFieldsBothWays) {
  EXPECT_EQ(WireText(EncodeDebugString(string())), "00000600:");
  EXPECT_EQ(WireText(EncodeDebugString(string("abc", 3, kEncodingUTF8))), "08000100:616263");
  EXPECT_EQ(WireText(EncodeDebugString(string("\x00\xFF", 2, kEncodingUnknown))), "0000FFFF:00FF");

  struct Case {
    const char* text;
    const char* bytes;
    size_t length;
    uint32_t encoding;
  } cases[] = {
      {"08000100:616263", "abc", 3, kEncodingUTF8},
      {"00000600:", "", 0, 0},
      {"00000600", "", 0, 0},                     // no data field at all
      {"08000100:616263 \t", "abc", 3, kEncodingUTF8},  // trailing blanks dropped
      {"08000100:616", "a`", 2, kEncodingUTF8},   // an odd last digit is a high nibble
      {"08000100:6162:63", "ab", 2, kEncodingUTF8},  // only the second field counts
      {"00000600:zz41", "\x00" "A", 2, kEncodingASCII},  // strange digits count 0
  };
  for (const Case& c : cases) {
    string decoded = DecodeDebugString(string(c.text));
    EXPECT_EQ(WireText(decoded), std::string(c.bytes, c.length)) << c.text;
    if (c.length) {
      EXPECT_EQ(decoded.Encoding(), c.encoding) << c.text;
    }
  }
}

TEST(DebuggerWire, LinesAreKindSpacePayloadCarriageReturn) {
  EXPECT_EQ(WireText(FormatDebuggerLine(string("BREAK"), string())), "BREAK \r");
  EXPECT_EQ(WireText(FormatDebuggerLine(string("VAL32"), string("00001000 000000FF"))), "VAL32 00001000 000000FF\r");
  // A payload in another encoding goes out in UTF-8.
  EXPECT_EQ(WireText(FormatDebuggerLine(string("TRAP"), string("\x8E", 1, kEncodingMacRoman))), "TRAP \xC3\xA9\r");
}

// Feeds chunks one after another into the connection's line buffer, as they
// arrive from the socket, and takes every whole line after each chunk.
std::vector<std::pair<std::string, std::string>> SplitChunks(const std::vector<std::string>& chunks,
                                                             std::vector<size_t>* linesAfterChunk) {
  std::vector<std::pair<std::string, std::string>> lines;
  DebuggerLineBuffer buffer;
  for (const std::string& chunk : chunks) {
    buffer.Append(chunk.data(), chunk.size());
    string kind, payload;
    while (buffer.TakeLine(kind, payload) == DebuggerLineBuffer::kLine)
      lines.emplace_back(WireText(kind), WireText(payload));
    if (linesAfterChunk) linesAfterChunk->push_back(lines.size());
  }
  return lines;
}

TEST(DebuggerWire, ReceivedBytesSplitIntoLinesInOrder) {
  using Lines = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::vector<std::string> chunks;
    Lines expected;
    std::vector<size_t> linesAfterChunk;
  } cases[] = {
      {{"RUN\rSTEP\r"}, {{"RUN", ""}, {"STEP", ""}}, {2}},
      {{"DW 000", "01000\r"}, {{"DW", "00001000"}}, {0, 1}},      // dispatched once, when the CR comes
      {{"SB 00001000 000000FF\r"}, {{"SB", "00001000 000000FF"}}, {1}},
      {{"NOSPACE\r"}, {{"NOSPACE", ""}}, {1}},
      {{"\r"}, {{"", ""}}, {1}},
      {{"A \r", "B  x\r"}, {{"A", ""}, {"B", " x"}}, {1, 2}},    // only the first space splits
      {{"DW 1\n\r"}, {{"DW", "1\n"}}, {1}},                       // a line feed is payload
      {{"PARTIAL"}, {}, {0}},
  };
  for (const Case& c : cases) {
    std::vector<size_t> after;
    EXPECT_EQ(SplitChunks(c.chunks, &after), c.expected) << c.chunks[0];
    EXPECT_EQ(after, c.linesAfterChunk) << c.chunks[0];
  }
}

// The stated maximum: a line of that length is taken, one byte more ends the
// stream's reading whether its carriage return has come or not, and a partial
// line waits only up to it.
TEST(DebuggerWire, LinesUpToTheMaximumLengthAreTakenAndLongerOnesRefused) {
  const size_t max = DebuggerLineBuffer::kMaxLineLength;
  struct Case {
    size_t length;
    bool carriageReturn;
    DebuggerLineBuffer::Result expected;
  } cases[] = {
      {max, true, DebuggerLineBuffer::kLine},
      {max, false, DebuggerLineBuffer::kWaiting},
      {max + 1, true, DebuggerLineBuffer::kTooLong},
      {max + 1, false, DebuggerLineBuffer::kTooLong},
  };
  for (const Case& c : cases) {
    std::string bytes = "SS " + std::string(c.length - 3, '4');
    if (c.carriageReturn) bytes += '\r';
    DebuggerLineBuffer buffer;
    buffer.Append(bytes.data(), bytes.size());
    string kind, payload;
    EXPECT_EQ(buffer.TakeLine(kind, payload), c.expected) << c.length << " " << c.carriageReturn;
    if (c.expected == DebuggerLineBuffer::kLine) EXPECT_EQ(size_t(payload.Length()), c.length - 3);
  }
}

}  // namespace debugger_wire_test
