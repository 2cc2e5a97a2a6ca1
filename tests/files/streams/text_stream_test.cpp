// Text streams over real files and scripted byte streams: line ends in every
// split of the read-ahead, UTF-16 lines, reads that mix with lines, positions,
// the partial line of a stalled stream, the end of a file where the read-ahead
// meets it, delimiters in the line's encoding, errors kept after Close (a full
// device) and the handle constructor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "files/streams/DataFile.h"
#include "files/StreamTestSupport.h"
#include "files/TempFolderTest.h"
#include "files/streams/TextStreams.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/encodings/TextEncodingObject.h"
#include "support/AlertCapture.h"
#include "support/IconvReference.h"
#include "support/RaiseCapture.h"
#include "support/StringText.h"

namespace {

// A stream object released at the end of the scope.
struct Held {
  explicit Held(RuntimeObject* o) : object(o) {}
  // The encoding test below passes a null object for cases that use the stream's own encoding, so
  // this unlock also runs on null.
  ~Held() { RuntimeUnlockObject(object); }
  RuntimeObject* object;
};

// The encoding label is read before TakeText gets the string, so nothing here touches s
// afterwards.
std::string StreamText(stringStorage* s, uint32_t* encoding = nullptr) {
  if (encoding) *encoding = stringStorage::Encoding(s);
  return TakeText(s);
}

// Reads until EOF and passes the encoding on to every read, null meaning the stream's own. The
// guard ends the loop after 10000 lines, so a stream that fails to reach EOF shows up as a wrong
// list and not as a hang.
std::vector<std::string> AllLines(RuntimeObject* in, RuntimeObject* encoding = nullptr) {
  std::vector<std::string> lines;
  for (int guard = 0; !TextInputStreamEOF(in) && guard < 10000; ++guard)
    lines.push_back(StreamText(TextInputStreamReadLine(in, encoding)));
  return lines;
}

// Widens ASCII to little-endian UTF-16 without a byte order mark: "a" becomes the bytes 61 00. It
// does no real conversion, so it holds for ASCII input only.
std::string Utf16(const std::string& ascii) {
  std::string out;
  // The braces pick the initializer-list constructor and give two chars. With parentheses the
  // first value would be a repeat count, so 'a' would yield 97 zero bytes.
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// The four-byte counterpart of Utf16, also little-endian: "a" becomes 61 00 00 00.
std::string Utf32(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += std::string{c, '\0', '\0', '\0'};
  return out;
}

// Every table entry runs with several read sizes, so the same bytes reach the line scanner cut in
// different places. A read size of 1 puts each CR and its LF in separate reads, and the pair must
// still end just one line.
TEST(TextInputStream, LinesEndAtCrLfAndCrLfInEverySplitOfTheReadAhead) {
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t encoding;  // 0: the stream's own
    std::vector<std::string> lines;
  };
  // With 1023 bytes in front, CR is byte 1024 and its LF is byte 1025. If the scanner forgot the
  // CR when it fetched more bytes, the LF would add an empty line before "y".
  const std::string x1023(1023, 'x');
  const std::string long3000(3000, 'L');
  // Lines of 0 to 35 bytes ending in turn with LF, CR and CR LF: ends at every
  // place of an eight-byte step, and after it.
  std::string everyPlace;
  std::vector<std::string> everyPlaceLines;
  const char* const kEnds[] = {"\n", "\r", "\r\n"};
  // For n = 0, 1, 2 this adds "\n", "b\r" and "cc\r\n". Only the first line is empty, which
  // matters: an empty line ended by LF right after a line ended by CR would merge with it into one
  // CR LF.
  for (int n = 0; n < 36; ++n) {
    everyPlaceLines.push_back(std::string(size_t(n), char('a' + n % 26)));
    everyPlace += everyPlaceLines.back() + kEnds[n % 3];
  }
  // Bytes that differ from CR or LF only in their high bit or one low bit, a zero
  // byte and other control bytes below CR.
  const std::string lookalikes("\x8a\x8d\x0b\x0c\x09\x0e\xca\xcd\x00\x1a\x2a\x2d", 12);
  // LF CR counts as two ends, so "b\n\rc" holds an empty line, while an end at the very end of the
  // data starts no further line: "a\r" is one line. In wide encodings only whole aligned units are
  // compared. The UTF-16 lookalike case finishes with three bytes, one unit and a lone byte, and
  // the lone byte stays in the line.
  const std::vector<Case> cases = {
      {"CR LF, LF, LF CR", "a\r\nb\n\rc", 0, {"a", "b", "", "c"}},
      {"CR as byte 1024, LF as byte 1025", x1023 + "\r\ny", 0, {x1023, "y"}},
      {"CR as the last byte", "a\r", 0, {"a"}},
      {"a line longer than the read-ahead", long3000 + "\nz", 0, {long3000, "z"}},
      {"empty lines only", "\n\n", 0, {"", ""}},
      {"line ends at every place of an eight-byte step", everyPlace, false, everyPlaceLines},
      {"bytes that look like line ends",
       lookalikes + lookalikes + "\n" + lookalikes,
       0,
       {lookalikes + lookalikes, lookalikes}},
      {"UTF-16 units", Utf16("a\r\nb\nc"), kEncodingUTF16, {Utf16("a"), Utf16("b"), Utf16("c")}},
      // 0D 0A inside one unit (U+0A0D) and across two units end nothing.
      {"UTF-16 bytes that only look like line ends",
       std::string("\x0d\x0a", 2) + Utf16("q\n") + std::string("\x00\x0d\x00", 3),
       kEncodingUTF16,
       {std::string("\x0d\x0a", 2) + Utf16("q"), std::string("\x00\x0d\x00", 3)}},
      {"UTF-32 units", Utf32("ab\r\ncd\nef"), kEncodingUTF32, {Utf32("ab"), Utf32("cd"), Utf32("ef")}},
      {"UTF-32 CR as the last unit of the read-ahead", Utf32(std::string(255, 'u') + "\r\nv"), kEncodingUTF32,
       {Utf32(std::string(255, 'u')), Utf32("v")}},
      {"a UTF-32 line longer than the read-ahead", Utf32(std::string(300, 'w') + "\n"), kEncodingUTF32,
       {Utf32(std::string(300, 'w'))}},
      // Units whose bytes hold 0D or 0A but that are no line end.
      {"UTF-32 bytes that only look like line ends",
       std::string("\x0d\x0a\x00\x00\x00\x0d\x00\x00\x0a\x00\x00\x00", 12) + Utf32("q"),
       kEncodingUTF32,
       {std::string("\x0d\x0a\x00\x00\x00\x0d\x00\x00", 8), Utf32("q")}},
  };
  for (const Case& c : cases) {
    for (int32_t chunk : {1, 3, 1000, 1 << 20}) {
      SCOPED_TRACE(std::string(c.what) + ", reads of " + std::to_string(chunk));
      Held in(NewTextInputStream(new ScriptedStream(c.bytes, chunk)));
      // Code 0 becomes a null encoding object, which makes the reads use the stream's own
      // encoding.
      Held encoding(c.encoding ? GetTextEncodingObject(c.encoding) : nullptr);
      EXPECT_EQ(AllLines(in.object, encoding.object), c.lines);
      EXPECT_TRUE(TextInputStreamEOF(in.object));
      // A read past the end answers empty text and can be repeated without harm to the EOF state
      // already checked.
      EXPECT_EQ(StreamText(TextInputStreamReadLine(in.object, nullptr)), "");
    }
  }
}

// A null encoding argument falls back to the stream's encoding, which is UTF-8 at first. An
// encoding passed to one call labels that call's result.
TEST(TextInputStream, LinesAreLabelledWithTheEncodingAskedForOrTheStreams) {
  Held in(NewTextInputStream(new ScriptedStream("one\ntwo\nthree\n")));
  uint32_t encoding = 0;
  EXPECT_EQ(StreamText(TextInputStreamReadLine(in.object, nullptr), &encoding), "one");
  EXPECT_EQ(encoding, kEncodingUTF8);
  Held latin1(GetTextEncodingObject(0x0201));
  EXPECT_EQ(StreamText(TextInputStreamReadLine(in.object, latin1.object), &encoding), "two");
  EXPECT_EQ(encoding, 0x0201u);
  // With the stream's Encoding set to nil the label is unknown.
  auto* s = reinterpret_cast<TextInputStreamObject*>(in.object);
  // The stream's reference is released before the field is nulled. Nulling it first would lose the
  // pointer and leak the object.
  RuntimeUnlockObject(s->encoding);
  s->encoding = nullptr;
  EXPECT_EQ(StreamText(TextInputStreamRead(in.object, 3, nullptr), &encoding), "thr");
  EXPECT_EQ(encoding, uint32_t(kEncodingUnknown));
}

// The bytes are laid out as "ab" LF at 0 to 2, "cdefghij" at 3 to 10, CR LF at 11 and 12, and
// "rest" from 13. Every position checked below follows from this.
TEST(TextInputStream, ReadsContinueExactlyAfterWhatLinesConsumed) {
  // Reads of six bytes leave "cde" buffered after the first line.
  Held in(NewTextInputStream(new ScriptedStream("ab\ncdefghij\r\nrest\nend", 6)));
  EXPECT_EQ(StreamText(TextInputStreamReadLine(in.object, nullptr)), "ab");
  // Six bytes have been fetched from the stream, but the position counts only what the caller has
  // consumed: "ab" and its LF make 3.
  EXPECT_EQ(TextInputStreamGetPosition(in.object, 0), 3u);
  // This read takes "cde" from the buffer and "fg" from the stream, which moves the position from
  // 3 to 8. Going straight to the stream would skip the buffered bytes.
  EXPECT_EQ(StreamText(TextInputStreamRead(in.object, 5, nullptr)), "cdefg");
  EXPECT_EQ(TextInputStreamGetPosition(in.object, 0), 8u);
  EXPECT_EQ(StreamText(TextInputStreamReadLine(in.object, nullptr)), "hij");
  // ReadAll hands line ends over as they are. It starts at "rest", which shows that the line read
  // before it consumed both CR and LF.
  EXPECT_EQ(StreamText(TextInputStreamReadAll(in.object, nullptr)), "rest\nend");
  EXPECT_TRUE(TextInputStreamEOF(in.object));
  EXPECT_EQ(StreamText(TextInputStreamRead(in.object, 0, nullptr)), "");

  // Moving back must also undo the end-of-stream state reached above, or the next line would come
  // back empty.
  TextInputStreamSetPosition(in.object, 0, 0);
  EXPECT_EQ(StreamText(TextInputStreamReadLine(in.object, nullptr)), "ab");
  // The line read just before left bytes after "ab" in the buffer. They have to be dropped here,
  // or the next line would be "cdefghij" and not "rest".
  TextInputStreamSetPosition(in.object, 0, 13);
  EXPECT_EQ(AllLines(in.object), (std::vector<std::string>{"rest", "end"}));
}

// The count is an upper limit and not a size to expect. Of 100001 bytes the first read takes 2, so
// the second must gather 99999 from the buffer and from many reads of 4096.
TEST(TextInputStream, AHugeCountReadsWhatTheStreamHolds) {
  Held in(NewTextInputStream(new ScriptedStream(std::string(100000, 'q') + "!", 4096)));
  EXPECT_EQ(StreamText(TextInputStreamRead(in.object, 2, nullptr)), "qq");
  std::string rest = StreamText(TextInputStreamRead(in.object, INT32_MAX, nullptr));
  EXPECT_EQ(rest.size(), 99999u);
  EXPECT_EQ(rest.back(), '!');
}

// The stream delivers reads of up to 4 bytes and stalls at byte 5, right after "hello" and before
// any line end. The line read gives up with what it has, and since data remains this is no EOF.
TEST(TextInputStream, AStalledStreamEndsThePartialLine) {
  auto* stalling = new ScriptedStream("hello world\nnext\n", 4, 5);
  Held in(NewTextInputStream(stalling));
  EXPECT_EQ(StreamText(TextInputStreamReadLine(in.object, nullptr)), "hello");
  EXPECT_FALSE(TextInputStreamEOF(in.object));
  EXPECT_EQ(TextInputStreamLastErrorGetter(in.object, 0), 5);
  // Once the stall is lifted reading goes on at byte 5, so the rest of the broken line appears as
  // a line of its own, with its leading space.
  stalling->SetStallAt(-1);
  EXPECT_EQ(AllLines(in.object), (std::vector<std::string>{" world", "next"}));
}

class TextFileTest : public TempFolderTest {};

TEST_F(TextFileTest, WriteLineEndsLinesWithTheDelimiterInTheLinesEncoding) {
  // Expected bytes in UTF-16 come from the reference converter, so a mistake in the code under
  // test cannot also slip into the expectation.
  const std::string utf16LineFeed = IconvReference(kEncodingASCII, kEncodingUTF16, "\n");
  struct Case {
    const char* what;
    std::string delimiter;
    uint32_t delimiterEncoding;
    std::string line;
    uint32_t lineEncoding;
    std::string expected;
  };
  // An empty delimiter stands for the platform's line end, LF here. A delimiter with a known
  // encoding is converted to that of the line, so CR LF grows from two bytes to four in UTF-16.
  // With an unknown encoding nothing can be converted, and its two bytes go out as they are.
  const std::vector<Case> cases = {
      {"platform line end", "", 0, "x", kEncodingUTF8, "x\n"},
      {"CR LF", "\r\n", kEncodingASCII, "x", kEncodingUTF8, "x\r\n"},
      {"an empty line", "", 0, "", kEncodingUTF8, "\n"},
      {"platform line end in UTF-16", "", 0, Utf16("x"), kEncodingUTF16, Utf16("x") + utf16LineFeed},
      {"CR LF converted to UTF-16", "\r\n", kEncodingASCII, Utf16("x"), kEncodingUTF16,
       Utf16("x") + IconvReference(kEncodingASCII, kEncodingUTF16, "\r\n")},
      {"a delimiter of unknown encoding is kept", "\r\n", kEncodingUnknown, Utf16("x"), kEncodingUTF16,
       Utf16("x") + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataFile* file = NewUnixDataFile();
    ASSERT_TRUE(file->Create(Path("out").c_str()));
    Held out(NewTextOutputStream(file));
    string delimiter(c.delimiter.data(), uint32_t(c.delimiter.size()), c.delimiterEncoding);
    stringSetter(out.object, int32_t(offsetof(TextOutputStreamObject, delimiter)), delimiter.Storage());
    // The size is passed explicitly because UTF-16 text holds zero bytes, at which a plain C
    // string would end.
    string line(c.line.data(), uint32_t(c.line.size()), c.lineEncoding);
    TextOutputStreamWriteLine(out.object, line.Storage());
    // Closing comes before the file is read back, so bytes still buffered in the stream are on
    // disk for the comparison.
    TextOutputStreamClose(out.object);
    EXPECT_EQ(ReadFile(Path("out")), c.expected);
  }
}

TEST_F(TextFileTest, WriteSendsBytesUnchangedAndAClosedStreamWritesNothing) {
  DataFile* file = NewUnixDataFile();
  ASSERT_TRUE(file->Create(Path("out").c_str()));
  Held out(NewTextOutputStream(file));
  // Three bytes are not whole UTF-16 units, and one of them is zero. Write must neither convert
  // them, check them nor stop at the zero.
  string text("\xff\x00z", 3, kEncodingUTF16);
  TextOutputStreamWrite(out.object, text.Storage());
  TextOutputStreamWrite(out.object, nullptr);
  // The flush makes the bytes visible to ReadFile while the stream is still open. The null text
  // written before it adds nothing.
  TextOutputStreamFlush(out.object);
  EXPECT_EQ(ReadFile(Path("out")), std::string("\xff\x00z", 3));
  TextOutputStreamClose(out.object);
  TextOutputStreamWriteLine(out.object, text.Storage());
  EXPECT_EQ(ReadFile(Path("out")), std::string("\xff\x00z", 3));
  // Capturing starts only now, so the list holds just the alert of a flush on a closed stream. The
  // WriteLine above comes before it and is checked only through the unchanged file.
  AlertCapture alerts;
  TextOutputStreamFlush(out.object);
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"obj->mechanism"}));
}

// On Linux, writes to /dev/full fail for lack of space. With buffering, that failure may not
// appear before Close pushes the bytes out, so the error has to be kept after the file is gone.
TEST_F(TextFileTest, AFullDeviceReportsItsErrorAfterClose) {
  DataFile* file = NewUnixDataFile();
  ASSERT_TRUE(file->Open("/dev/full", kDataFileReadWrite));
  Held out(NewTextOutputStream(file));
  string line("some text", 9, kEncodingUTF8);
  TextOutputStreamWriteLine(out.object, line.Storage());
  TextOutputStreamClose(out.object);
  EXPECT_EQ(TextOutputStreamLastErrorGetter(out.object, 0), 28);  // ENOSPC, also WriteError: True
  // A second Close has no file to ask and must leave the kept error alone.
  TextOutputStreamClose(out.object);
  EXPECT_EQ(TextOutputStreamLastErrorGetter(out.object, 0), 28);
}

TEST_F(TextFileTest, EOFComesWhereTheReadAheadMeetsTheEndAndGoesWhenTheFileGrows) {
  // One byte less than the read-ahead, so that the line and its LF fill the buffer exactly. After
  // such a line the buffer is empty, and only a look at the file can tell whether more follows.
  const std::string line(size_t(kTextInputBufferSize) - 1, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    size_t lines;
  } cases[] = {
      {"one read-ahead exactly", line + "\n", 1},
      {"two read-aheads exactly", line + "\n" + line + "\n", 2},
      {"a byte past a read-ahead", line + "\n" + "y", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("in", c.bytes);
    DataFile* file = NewUnixDataFile();
    ASSERT_TRUE(file->Open(Path("in").c_str(), kDataFileReadOnly));
    Held in(NewTextInputStream(file));
    for (size_t i = 0; i < c.lines; ++i) {
      EXPECT_FALSE(TextInputStreamEOF(in.object)) << "before line " << i;
      StreamText(TextInputStreamReadLine(in.object, nullptr));
    }
    EXPECT_TRUE(TextInputStreamEOF(in.object));
    // Another writer adds a line: the end seen before is gone, and comes back
    // after the line is read.
    std::ofstream(Path("in"), std::ios::binary | std::ios::app) << "more\n";
    EXPECT_FALSE(TextInputStreamEOF(in.object));
    // In the third case the file now ends in "ymore". The "y" was already handed out as a line, so
    // here too only "more" is left.
    EXPECT_EQ(StreamText(TextInputStreamReadLine(in.object, nullptr)), "more");
    EXPECT_TRUE(TextInputStreamEOF(in.object));
  }
}

TEST_F(TextFileTest, AClosedInputStreamKeepsItsErrorAndReadsNothing) {
  WriteFile("in", "line\n");
  DataFile* file = NewUnixDataFile();
  ASSERT_TRUE(file->Open(Path("in").c_str(), kDataFileReadOnly));
  // The error is planted in the file object, so the check after Close shows that the stream took
  // it over before letting the file go.
  file->mLastError = 9;
  Held in(NewTextInputStream(file));
  TextInputStreamClose(in.object);
  EXPECT_EQ(TextInputStreamLastErrorGetter(in.object, 0), 9);
  EXPECT_EQ(StreamText(TextInputStreamReadLine(in.object, nullptr)), "");
  EXPECT_EQ(StreamText(TextInputStreamReadAll(in.object, nullptr)), "");
  // A closed stream is not at EOF, although its reads answer empty text. A loop that waits for EOF
  // alone would not end on it.
  EXPECT_FALSE(TextInputStreamEOF(in.object));
  EXPECT_EQ(TextInputStreamGetPosition(in.object, 0), 0u);
  EXPECT_EQ(TextInputStreamHandleGetter(in.object, 3), 0);
}

TEST_F(TextFileTest, TheHandleConstructorWrapsADescriptorOrRaises) {
  WriteFile("in", "from a descriptor\n");
  // Kind 3 wraps this descriptor. The test does not close it itself.
  int fd = open(Path("in").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  Held in(ObjectDefinition::NewInstance(GetTextInputStreamDefinition()));
  TextInputStreamHandleCtor(in.object, fd, 3);
  EXPECT_EQ(TextInputStreamHandleGetter(in.object, 3), fd);
  // An open stream answers -1 for a kind of handle it does not have, while a stream without a file
  // answers 0.
  EXPECT_EQ(TextInputStreamHandleGetter(in.object, 1), -1);
  EXPECT_EQ(StreamText(TextInputStreamReadLine(in.object, nullptr)), "from a descriptor");

  // Both calls below must raise: kind 1 is refused here, and kind 3 is refused for the invalid
  // descriptor -1. The capture collects the raises so that the test can go on and check that the
  // object was left without a handle.
  RaiseCapture raised;
  Held other(ObjectDefinition::NewInstance(GetTextOutputStreamDefinition()));
  TextOutputStreamHandleCtor(other.object, 0, 1);
  TextOutputStreamHandleCtor(other.object, -1, 3);
  EXPECT_EQ(raised.classNames(),
            (std::vector<std::string>{"UnsupportedFormatException", "UnsupportedFormatException"}));
  EXPECT_EQ(TextOutputStreamHandleGetter(other.object, 3), 0);
}

// Each call on a null object raises one alert with the condition "obj" and returns null or 0 where
// it has a result, so three calls give three entries.
TEST(TextStreams, ANilObjectIsReported) {
  AlertCapture alerts;
  EXPECT_EQ(TextInputStreamReadLine(nullptr, nullptr), nullptr);
  EXPECT_EQ(TextInputStreamLastErrorGetter(nullptr, 0), 0);
  TextOutputStreamWriteLine(nullptr, nullptr);
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"obj", "obj", "obj"}));
}

}  // namespace
