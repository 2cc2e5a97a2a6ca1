// Pictures read from and written to files through POSIX items: SaveAsPicture's
// BMP files read back by the own decoder and by gdk-pixbuf, its formats and its
// failures (a full disk answers false with the error kept); OpenAsPicture's
// choice of reader by ending and first bytes, over fixtures made by the test
// (gdk-pixbuf's savers, XPM and XBM text, GIF bytes, BMP files of the tests' own
// writer), its size cap, and the PICT conversion by a recording `convert` first
// on PATH.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "files/posix/FolderItemImpUnix.h"
#include "files/TempFolderTest.h"
#include "graphics/context/Graphics.h"
#include "graphics/drawables/DrawablePane.h"
#include "graphics/pictures/BMPDecoder.h"
#include "graphics/pictures/Picture.h"
#include "graphics/pictures/PictureFileCodecs.h"
#include "graphics/x11/gdk_canvas.h"
#include "runtime/image/ResourceManager.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/BMPFixture.h"
#include "support/PixbufPeer.h"
#include "support/RaiseCapture.h"

namespace {

string Text(const std::string& s) { return string(s.data(), uint32_t(s.size()), kEncodingUTF8); }

struct PictureRef {
  RuntimeObject* o;
  explicit PictureRef(RuntimeObject* picture) : o(picture) {}
  ~PictureRef() {
    if (o) RuntimeUnlockObject(o);
  }
  PictureRef(const PictureRef&) = delete;
  PictureRef& operator=(const PictureRef&) = delete;
};

// The picture's pixels as gdk-pixbuf reads them from its pixmap.
PeerPixels PicturePixels(RuntimeObject* picture) {
  canvas::Pixels pixels;
  canvas::Read(PictureDrawable(picture)->GetPixmap(), &pixels);
  PeerPixels out;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) out.push_back(pixels.At(x, y));
  return out;
}

// A picture of width x height whose pixel (x, y) is 0xRRGGBB of a pattern.
RuntimeObject* PatternPicture(int width, int height) {
  RuntimeObject* picture = newPicture(width, height, 32);
  std::unique_ptr<Graphics> g(PictureDrawable(picture)->NewGraphics());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      g->SetForeColor(RGBFromColor(uint32_t(40 * x) << 16 | uint32_t(90 * y) << 8 | uint32_t(20 + 50 * x)));
      g->PaintRect(VQ::Rect{int16_t(y), int16_t(x), int16_t(y + 1), int16_t(x + 1)});
    }
  PictureDrawable(picture)->InvalidateCache();
  return picture;
}

class PictureFiles : public TempFolderTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    InstallPictureFileHooks();
  }
  std::unique_ptr<FolderItemImpUnix> Item(const std::string& path) {
    return std::make_unique<FolderItemImpUnix>(Text(path));
  }
  RuntimeObject* Open(const std::string& path) { return Item(path)->OpenAsPicture(0); }
  std::vector<uint8_t> Bytes(const std::string& path) {
    std::string s = ReadFile(path);
    return std::vector<uint8_t>(s.begin(), s.end());
  }
};

TEST_F(PictureFiles, SavedBMPReadsBackIdenticallyByTheDecoderAndGdkPixbuf) {
  PictureRef picture(PatternPicture(3, 2));
  std::unique_ptr<FolderItemImpUnix> item = Item(Path("saved.bmp"));
  ASSERT_TRUE(item->SaveAsPicture(picture.o, 0));
  std::vector<uint8_t> file = Bytes(Path("saved.bmp"));
  ASSERT_EQ(12u * 2 + 54, file.size());
  EXPECT_EQ(2834, file[38] | file[39] << 8);
  EXPECT_EQ(2834, file[42] | file[43] << 8);
  const PeerPixels expected = PicturePixels(picture.o);
  BMPPixels own;
  ASSERT_TRUE(DecodeBMPPixels(file.data(), file.size(), own));
  PeerPixels ownPixels;
  for (size_t i = 0; i + 2 < own.rgb.size(); i += 3)
    ownPixels.push_back(uint32_t(own.rgb[i]) << 16 | own.rgb[i + 1] << 8 | own.rgb[i + 2]);
  EXPECT_EQ(expected, ownPixels);
  int w = 0, h = 0;
  PeerPixels peer;
  ASSERT_TRUE(PixbufDecode(file, w, h, peer));
  EXPECT_EQ(expected, peer);
  // And the own reader of files gives the same picture back.
  PictureRef reopened(Open(Path("saved.bmp")));
  ASSERT_NE(nullptr, reopened.o);
  EXPECT_EQ(expected, PicturePixels(reopened.o));
}

TEST_F(PictureFiles, SaveFormats) {
  PictureRef picture(PatternPicture(2, 2));
  struct Case {
    int32_t format;
    bool writes;
  };
  for (const Case& c : {Case{0, true}, Case{4, true}, Case{350, true}, Case{2, false}, Case{1, false}}) {
    SCOPED_TRACE(c.format);
    const std::string path = Path(("format" + std::to_string(c.format) + ".bmp").c_str());
    RaiseCapture raised;
    EXPECT_EQ(c.writes, Item(path)->SaveAsPicture(picture.o, c.format));
    struct stat st;
    EXPECT_EQ(c.writes, stat(path.c_str(), &st) == 0);
    if (c.writes) {
      EXPECT_EQ(0u, raised.count());
    } else {
      ASSERT_EQ(1u, raised.count());
      EXPECT_EQ("UnsupportedFormatException", raised.raised()[0].className);
      EXPECT_EQ("SaveAsPicture doesn't support format " + std::to_string(c.format) + " in Linux.",
                raised.raised()[0].message);
    }
  }
}

TEST_F(PictureFiles, SaveRefusesNilAndVectorPictures) {
  RaiseCapture raised;
  EXPECT_FALSE(Item(Path("nil.bmp"))->SaveAsPicture(nullptr, 0));
  EXPECT_EQ(std::vector<std::string>{"NilObjectException"}, raised.classNames());
  PictureRef vector(newPicture(10, 20, 0));
  EXPECT_FALSE(Item(Path("vector.bmp"))->SaveAsPicture(vector.o, 0));
  EXPECT_NE(0, access(Path("vector.bmp").c_str(), F_OK));
}

TEST_F(PictureFiles, AFullDiskAnswersFalseWithItsError) {
  PictureRef picture(PatternPicture(64, 64));
  std::unique_ptr<FolderItemImpUnix> full = Item("/dev/full");
  EXPECT_FALSE(full->SaveAsPicture(picture.o, 0));
  EXPECT_EQ(ENOSPC, full->mLastError);
}

// Fixtures in the formats gdk-pixbuf saves: read back through OpenAsPicture, the
// pixels must equal gdk-pixbuf's own reading of the same file.
TEST_F(PictureFiles, OpensWhatGdkPixbufReads) {
  GdkPixbuf* source = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 5, 4);
  guchar* px = gdk_pixbuf_get_pixels(source);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      guchar* p = px + y * gdk_pixbuf_get_rowstride(source) + 3 * x;
      p[0] = guchar(60 * x), p[1] = guchar(80 * y), p[2] = guchar(255 - 30 * x);
    }
  struct Case {
    const char* name;
    const char* type;
  };
  for (const Case& c : {Case{"fixture.png", "png"}, Case{"photo.JPG", "jpeg"}, Case{"fixture.jpeg", "jpeg"},
                        Case{"fixture.tif", "tiff"}, Case{"fixture.TIFF", "tiff"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(gdk_pixbuf_save(source, Path(c.name).c_str(), c.type, nullptr, nullptr));
    GdkPixbuf* peer = gdk_pixbuf_new_from_file(Path(c.name).c_str(), nullptr);
    ASSERT_NE(nullptr, peer);
    PictureRef picture(Open(Path(c.name)));
    ASSERT_NE(nullptr, picture.o);
    EXPECT_EQ(5, pictureWidthGetter(picture.o, 0));
    EXPECT_EQ(4, pictureHeightGetter(picture.o, 0));
    EXPECT_EQ(24, PictureDepthGetter(picture.o, 0));
    EXPECT_EQ(PixbufPixels(peer), PicturePixels(picture.o));
    g_object_unref(peer);
  }
  g_object_unref(source);
}

TEST_F(PictureFiles, OpensTextAndByteFixtures) {
  WriteFile("two.xpm",
            "/* XPM */\nstatic char *two[] = {\n\"2 1 2 1\",\n\"r c #FF0000\",\n\"b c #0000FF\",\n\"rb\"\n};\n");
  WriteFile("bits.xbm", "#define bits_width 3\n#define bits_height 1\nstatic char bits_bits[] = {\n   0x05};\n");
  // A 1 x 1 GIF: a two-colour table (red, black) and one pixel of index 0.
  WriteFile("one.gif", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
                                   ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                                   35));
  struct Case {
    const char* name;
    PeerPixels expected;
  };
  for (const Case& c : {Case{"two.xpm", {0xFF0000, 0x0000FF}}, Case{"bits.xbm", {0x000000, 0xFFFFFF, 0x000000}},
                        Case{"one.gif", {0xFF0000}}}) {
    SCOPED_TRACE(c.name);
    PictureRef picture(Open(Path(c.name)));
    ASSERT_NE(nullptr, picture.o);
    EXPECT_EQ(c.expected, PicturePixels(picture.o));
    if (std::string(c.name) != "two.xpm") {
      GdkPixbuf* peer = gdk_pixbuf_new_from_file(Path(c.name).c_str(), nullptr);
      ASSERT_NE(nullptr, peer);
      EXPECT_EQ(PixbufPixels(peer), PicturePixels(picture.o));
      g_object_unref(peer);
    }
  }
}

// ---- Files declaring sizes past the picture limits -------------------------

// The process's peak resident size, in KB, since the last ResetPeakResident.
long PeakResidentKB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmHWM:") == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

std::string BigEndian32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string PNGChunk(const char* type, const std::string& data) {
  std::string typed = std::string(type, 4) + data;
  return BigEndian32(uint32_t(data.size())) + typed + BigEndian32(Crc32(typed));
}

// A whole, valid 1-bit grey PNG of width x height, every pixel black: its rows
// (all zero bytes) as one fixed-Huffman deflate block of a zero and then
// back-references of 258 bytes, 13 bits each, so the file stays small.
std::string BlackPNG(uint32_t width, uint32_t height) {
  const uint64_t raw = uint64_t(height) * (1 + (width + 7) / 8);
  std::string deflate;
  uint32_t bits = 0;
  int count = 0;
  auto put = [&](uint32_t value, int n) {  // n bits, least significant first
    bits |= value << count, count += n;
    while (count >= 8) deflate += char(bits & 0xFF), bits >>= 8, count -= 8;
  };
  auto code = [&](uint32_t c, int n) {  // a Huffman code, most significant bit first
    for (int i = n - 1; i >= 0; --i) put((c >> i) & 1, 1);
  };
  put(1, 1), put(1, 2);  // the final block, fixed codes
  code(0x30, 8);         // literal 0
  uint64_t left = raw - 1;
  for (; left >= 258; left -= 258) code(0xC5, 8), code(0, 5);  // length 258, distance 1
  for (; left > 0; --left) code(0x30, 8);
  code(0, 7);  // end of block
  if (count) put(0, 8 - count);
  const uint32_t adler = uint32_t(raw % 65521) << 16 | 1;
  std::string header = BigEndian32(width) + BigEndian32(height) + std::string("\x01\x00\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1A\n", 8) + PNGChunk("IHDR", header) +
         PNGChunk("IDAT", std::string("\x78\x01", 2) + deflate + BigEndian32(adler)) + PNGChunk("IEND", "");
}

std::string LittleEndian16(uint32_t v) { return {char(v), char(v >> 8)}; }

// The 1 x 1 GIF of OpensTextAndByteFixtures with another declared size.
std::string OnePixelGIF(uint32_t width, uint32_t height) {
  return "GIF89a" + LittleEndian16(width) + LittleEndian16(height) + std::string("\x80\x00\x00\xFF\x00\x00\x00\x00\x00", 9) +
         "," + std::string(4, '\0') + LittleEndian16(width) + LittleEndian16(height) +
         std::string("\x00\x02\x02\x44\x01\x00;", 7);
}

// The GIF with a comment block before its image.
std::string GIFWithComment(uint32_t width, uint32_t height, const std::string& comment) {
  std::string gif = OnePixelGIF(width, height);
  return gif.insert(19, "\x21\xFE" + std::string(1, char(comment.size())) + comment + std::string(1, '\0'));
}

// The PNG with a text chunk after its header.
std::string PNGWithText(const std::string& png, const std::string& text) {
  std::string out = png;
  return out.insert(33, PNGChunk("tEXt", std::string("Comment\0", 8) + text));
}

std::string TwoColourXPM(const std::string& values) {
  return "/* XPM */\n/* a comment with \"1 1 2 1\" in it */\nstatic char *big[] = {\n\"" + values +
         "\",\n\"r c #FF0000\",\n\"b c #0000FF\",\n\"rb\"\n};\n";
}

// A small file declaring 20000 x 20000 (past the picture area) must cost no
// more than a small file: the size is read first and refused before a pixel
// buffer or pixmap of that size is made.
TEST_F(PictureFiles, DeclaredSizesPastTheLimitsAreRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    std::string bytes;
    bool opens;
  };
  const Case cases[] = {
      {"big.png", BlackPNG(20000, 20000), false},
      {"wide.png", BlackPNG(30001, 1), false},
      {"small.png", BlackPNG(300, 200), true},
      {"side-at-limit.png", BlackPNG(30000, 1), true},
      {"tall-at-limit.png", BlackPNG(1, 30000), true},
      {"tall-past.png", BlackPNG(1, 30001), false},
      {"area-past.png", BlackPNG(8193, 8192), false},
      {"tall.gif", OnePixelGIF(1, 40000), false},
      {"side-past.xpm", TwoColourXPM("30001 1 2 1"), false},
      {"negative.xpm", TwoColourXPM("-5 1 2 1"), false},
      {"side-past.xbm", "#define b_width 30001\n#define b_height 1\nstatic char b_bits[] = {\n   0x05};\n", false},
      {"negative.xbm", "#define b_width -4\n#define b_height 1\nstatic char b_bits[] = {\n   0x05};\n", false},
      {"big.gif", OnePixelGIF(20000, 20000), false},
      {"wide.gif", OnePixelGIF(40000, 1), false},
      {"big.xpm", TwoColourXPM("20000 20000 2 1"), false},
      {"huge.xpm", TwoColourXPM("99999999999999999999 1 2 1"), false},
      {"none.xpm", TwoColourXPM("0 0 2 1"), false},
      {"two.xpm", TwoColourXPM("2 1 2 1"), true},
      {"big.xbm", "#define b_width 20000\n#define b_height 20000\nstatic char b_bits[] = {\n   0x05};\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.name, c.bytes);
    ResetPeakResident();
    const long before = PeakResidentKB();
    ASSERT_GT(before, 0);
    PictureRef picture(Open(Path(c.name)));
    const long grown = PeakResidentKB() - before;
    EXPECT_EQ(c.opens, picture.o != nullptr);
    EXPECT_LT(grown, 64 * 1024) << "KB of peak memory for a file of " << c.bytes.size() << " bytes";
  }
  EXPECT_LT(BlackPNG(20000, 20000).size(), size_t(400 * 1024));
}

// The XPM reader takes its size from the first string after the word "XPM" and
// the brace that follows it: a file whose earlier strings or braces declare a
// small size is judged by the one the reader takes. The format is found by the
// content whatever the file's name, so an XPM named as another kind is held to
// the same limits.
TEST_F(PictureFiles, XPMSizeIsTheOneTheReaderTakes) {
  const std::string big = TwoColourXPM("20000 20000 2 1");
  struct Case {
    const char* name;
    std::string bytes;
    int width;  // 0: refused
  };
  const Case cases[] = {
      {"brace-first.xpm", "char *a[] = {\"1 1 2 1\"};\n" + big, 0},
      {"brace-in-word.xpm", "/* {\"1 1 2 1\"} */ {\"1 1 2 1\"}\n" + big, 0},
      {"second-array.xpm", "/* XPM */\nstatic char *a[] = {\n\"2 1 2 1\",\n\"r c #FF0000\",\n\"b c #0000FF\",\n\"rb\"\n};\n" + big, 2},
      {"named.png", big, 0},
      {"named.gif", big, 0},
      {"named.tif", "/* XPM */\nstatic char *a[] = {\"1 1 2 1\"};\n/* XPM */ static char *b[] = {\"20000 20000 2 1\"};\n", 0},
      {"small-named.png", TwoColourXPM("2 1 2 1"), 2},
      // Not XPM at all: read by its content, as it always was.
      {"png-inside.xpm", BlackPNG(3, 2), 3},
      {"big-png-inside.xpm", BlackPNG(20000, 20000), 0},
      // Another format carrying the word XPM and a small XPM size is held to
      // the size it declares as what it is; a huge XPM size in it is no XPM's.
      {"word-in-big-gif.xpm", GIFWithComment(20000, 20000, " XPM {\"1 1 1 1\"} "), 0},
      {"word-in-big-png.XPM", PNGWithText(BlackPNG(20000, 20000), " XPM {\"1 1 2 1\"} "), 0},
      {"word-in-gif.xpm", GIFWithComment(1, 1, " XPM {\"99999 99999 1 1\"} "), 1},
      {"word-in-png.xpm", PNGWithText(BlackPNG(3, 2), " XPM {\"99999 99999 1 1\"} "), 3},
      // The reader reads a long word 1023 bytes at a time: XPM ending one is its start.
      {"long-word.xpm", std::string(1023, 'a') + big.substr(3), 0},
      {"long-word-small.xpm", std::string(1023, 'a') + TwoColourXPM("2 1 2 1").substr(3), 2},
      {"longer-word.xpm", std::string(2046, 'a') + big.substr(3), 0},
      // The reader compares a word as C text (one whose fourth byte is NUL is
      // its start) and blanks as the C library does (a vertical tab too): a
      // later plain word XPM is not the one it takes. (The file's first
      // bytes must read as text for the reader to be chosen by the name.)
      {"nul-ends-word.xpm", std::string(1023, 'a') + std::string("XPM\0b ", 6) + big.substr(10) + TwoColourXPM("1 1 2 1"), 0},
      {"nul-ends-word-small.xpm", std::string(1023, 'a') + std::string("XPM\0b ", 6) + TwoColourXPM("2 1 2 1").substr(10), 2},
      {"vertical-tab.xpm", std::string(5000, 'a') + " /*\vXPM */\n" + big.substr(10) + TwoColourXPM("1 1 2 1"), 0},
      {"vertical-tab-small.xpm", std::string(5000, 'a') + " /*\vXPM */\n" + TwoColourXPM("2 1 2 1").substr(10), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.name, c.bytes);
    ResetPeakResident();
    const long before = PeakResidentKB();
    PictureRef picture(Open(Path(c.name)));
    const long grown = PeakResidentKB() - before;
    int width = 0, height = 0;
    if (picture.o) PictureDrawable(picture.o)->GetSize(width, height);
    EXPECT_EQ(c.width, width);
    EXPECT_LT(grown, 64 * 1024) << "KB of peak memory for a file of " << c.bytes.size() << " bytes";
  }
}

// A small progressive JPEG of 16 x 16 (red and green quarters), as hexadecimal.
const char kProgressiveJPEG[] =
    "FFD8FFE000104A46494600010100000100010000FFDB0043000302020302020303030304030304050805050404050A070706"
    "080C0A0C0C0B0A0B0B0D0E12100D0E110E0B0B1016101113141515150C0F171816141812141514FFDB004301030404050405"
    "09050509140D0B0D141414141414141414141414141414141414141414141414141414141414141414141414141414141414"
    "1414141414141414FFC20011080010001003012200021101031101FFC4001600010101000000000000000000000000000706"
    "09FFC4001501010100000000000000000000000000000406FFDA000C03010002100310000001801AD2C19844FF00FFC40014"
    "100100000000000000000000000000000020FFDA00080101000105021FFFC4001B1100010403000000000000000000000000"
    "0600233442526272FFDA0008010301013F0139308CC656E755FFC4001C110000060300000000000000000000000000050623"
    "3242516171FFDA0008010201013F012C534D9C5BBA1FFFC40014100100000000000000000000000000000020FFDA00080101"
    "00063F021FFFC40014100100000000000000000000000000000020FFDA0008010100013F211FFFDA000C0301000200030000"
    "00109FFFC40014110100000000000000000000000000000000FFDA0008010301013F106F7FFFC40014110100000000000000"
    "000000000000000000FFDA0008010201013F1060FF00FFC40014100100000000000000000000000000000020FFDA00080101"
    "00013F101FFFD9";

std::string FromHex(const char* hex) {
  std::string bytes;
  for (const char* p = hex; p[0] && p[1]; p += 2) bytes += char(std::stoi(std::string(p, 2), nullptr, 16));
  return bytes;
}

// A 2 x 2 GIF of two frames, the first red, the second blue.
std::string TwoFrameGIF() {
  const std::string frame = std::string("\x21\xF9\x04\x00\x0A\x00\x00\x00,", 9) + std::string(4, '\0') +
                            LittleEndian16(2) + LittleEndian16(2) + std::string(1, '\0');
  return "GIF89a" + LittleEndian16(2) + LittleEndian16(2) + std::string("\x80\x00\x00\xFF\x00\x00\x00\x00\xFF", 9) +
         std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19) + frame +
         std::string("\x02\x03\x04\x00\x05\x00", 6) + frame + std::string("\x02\x03\x4C\x12\x05\x00", 6) + ";";
}

// Files cut short, as a partial download leaves them: once the declared size
// was accepted, what a GIF, JPEG or PNG reader decoded is kept when it reports
// the missing end, as gdk-pixbuf's own file reader keeps it. Whole, the same
// files read alike.
TEST_F(PictureFiles, FilesCutShortKeepWhatWasDecoded) {
  const std::string jpeg = FromHex(kProgressiveJPEG), gif = OnePixelGIF(1, 1), frames = TwoFrameGIF();
  ASSERT_EQ(557u, jpeg.size());
  enum Read { kRefused, kOpened, kAsGdkPixbuf };
  struct Case {
    const char* name;
    std::string bytes;
    Read read;  // kAsGdkPixbuf: opened with the pixels of gdk-pixbuf's own reading
  };
  const Case cases[] = {
      {"whole.gif", gif, kAsGdkPixbuf},
      {"no-trailer.gif", gif.substr(0, gif.size() - 1), kAsGdkPixbuf},
      {"two-frames.gif", frames, kAsGdkPixbuf},
      {"cut-in-second-frame.gif", frames.substr(0, frames.size() - 6), kAsGdkPixbuf},
      {"second-frame-missing.gif", frames.substr(0, frames.rfind(std::string("\x21\xF9", 2))), kAsGdkPixbuf},
      {"progressive.jpg", jpeg, kAsGdkPixbuf},
      {"progressive-no-end-marker.jpg", jpeg.substr(0, jpeg.size() - 2), kAsGdkPixbuf},
      {"progressive-half.jpg", jpeg.substr(0, jpeg.size() / 2), kOpened},
      {"no-end-chunk.png", BlackPNG(30, 20).substr(0, BlackPNG(30, 20).size() - 12), kOpened},
      {"not-a-picture.gif", "GIF89a", kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.name, c.bytes);
    PictureRef picture(Open(Path(c.name)));
    EXPECT_EQ(c.read != kRefused, picture.o != nullptr);
    if (c.read != kAsGdkPixbuf) continue;
    GdkPixbuf* peer = gdk_pixbuf_new_from_file(Path(c.name).c_str(), nullptr);
    ASSERT_NE(nullptr, peer) << "gdk-pixbuf reads it";
    if (picture.o) EXPECT_EQ(PixbufPixels(peer), PicturePixels(picture.o));
    g_object_unref(peer);
  }
}

// Every format under every name: a file of 20000 x 20000 in each format the
// tests can make small, carrying the word XPM and a small XPM size where its
// format lets it carry text, named with each ending OpenAsPicture knows, is
// refused for the size it declares as what its bytes are, before decoding.
TEST_F(PictureFiles, EveryFormatUnderEveryNameIsHeldToItsOwnDeclaredSize) {
  const std::string word = " XPM {\"1 1 2 1\"} ";
  std::string jpeg = FromHex(kProgressiveJPEG);
  const size_t frame = jpeg.find("\xFF\xC2");
  ASSERT_NE(std::string::npos, frame);
  jpeg.replace(frame + 5, 4, "\x4E\x20\x4E\x20");  // height and width 20000
  jpeg.insert(2, "\xFF\xFE" + std::string(1, '\0') + char(word.size() + 2) + word);
  const struct {
    const char* format;
    std::string bytes;
  } formats[] = {
      {"png", PNGWithText(BlackPNG(20000, 20000), word)},
      {"gif", GIFWithComment(20000, 20000, word)},
      {"jpeg", jpeg},
      {"xpm", TwoColourXPM("20000 20000 2 1")},
      {"xbm", "/*" + word + "*/\n#define b_width 20000\n#define b_height 20000\nstatic char b_bits[] = {\n   0x05};\n"},
  };
  for (const auto& f : formats)
    for (const char* ending : {".png", ".gif", ".jpg", ".tif", ".xbm", ".xpm", ".XPM"}) {
      const std::string name = std::string("big-") + f.format + ending;
      SCOPED_TRACE(name);
      WriteFile(name.c_str(), f.bytes);
      ResetPeakResident();
      const long before = PeakResidentKB();
      PictureRef picture(Open(Path(name.c_str())));
      const long grown = PeakResidentKB() - before;
      EXPECT_EQ(nullptr, picture.o);
      EXPECT_LT(grown, 64 * 1024) << "KB of peak memory for a file of " << f.bytes.size() << " bytes";
    }
}

TEST_F(PictureFiles, FilesWithoutEndingAreReadWhenTheyStartWithBM) {
  BMPFixture f;
  f.width = 2, f.height = 1, f.rows = {{0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}};
  std::vector<uint8_t> bmp = f.Bytes();
  WriteFile("image", std::string(bmp.begin(), bmp.end()));
  PictureRef picture(Open(Path("image")));
  ASSERT_NE(nullptr, picture.o);
  EXPECT_EQ((PeerPixels{0xFF0000, 0x0000FF}), PicturePixels(picture.o));

  WriteFile("notbmp", "MB" + std::string(bmp.begin() + 2, bmp.end()));
  EXPECT_EQ(nullptr, Open(Path("notbmp")));
  WriteFile("bad.bmp", "BM");
  EXPECT_EQ(nullptr, Open(Path("bad.bmp")));
  EXPECT_EQ(nullptr, Open(Path("missing")));
  // A file beyond the decoder's cap is refused from its length (sparse, never read).
  std::ofstream(Path("huge"), std::ios::binary) << "BM";
  ASSERT_EQ(0, truncate(Path("huge").c_str(), off_t(kBMPMaxFileSize + 1)));
  EXPECT_EQ(nullptr, Open(Path("huge")));
}

TEST_F(PictureFiles, BitmapResourcesBecomePictures) {
  BMPFixture f;
  f.width = 1, f.height = 2, f.rows = {{0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}};
  static const std::vector<uint8_t> bmp = f.Bytes();
  static const uint8_t broken[] = {'B', 'M', 0, 0};
  TheResourceManager().AddResource(FourCharCode("BMP "), 2801, bmp.data(), int32_t(bmp.size()), 0);
  TheResourceManager().AddResource(FourCharCode("BMP "), 2802, broken, int32_t(sizeof broken), 0);
  PictureRef picture(RuntimeGetBitmapFromResourceManager(2801));
  ASSERT_NE(nullptr, picture.o);
  EXPECT_EQ((PeerPixels{0x00FF00, 0x0000FF}), PicturePixels(picture.o));
  EXPECT_EQ(nullptr, RuntimeGetBitmapFromResourceManager(2802));
  EXPECT_EQ(nullptr, RuntimeGetBitmapFromResourceManager(2803));
}

TEST_F(PictureFiles, VectorPicturesAreNotRead) {
  RaiseCapture raised;
  EXPECT_EQ(nullptr, Item(Path("x.png"))->OpenAsPicture(1));
  ASSERT_EQ(1u, raised.count());
  EXPECT_EQ("UnsupportedFormatException", raised.raised()[0].className);
  EXPECT_EQ("OpenAsPicture doesn't support format 1 in Linux", raised.raised()[0].message);
}

// What a conversion left in the temporary folder, which the fixture makes the
// test's own (tests running at the same time convert too).
std::vector<std::string> EntriesOf(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(dir);
  }
  return names;
}

// `convert` as a recording script first on PATH: it keeps its arguments, one per
// line, and copies a BMP fixture to the output it is given (after its "BMP3:").
class PictConversion : public PictureFiles {
 protected:
  void SetUp() override {
    PictureFiles::SetUp();
    mOldPath = getenv("PATH") ? getenv("PATH") : "";
    mkdir(Path("bin").c_str(), 0700);
    const std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + Path("args") +
                               "\nout=\"$2\"\ncp " + Path("fixture.bmp") + " \"${out#BMP3:}\" 2>/dev/null\n";
    WriteFile("bin/convert", script);
    chmod(Path("bin/convert").c_str(), 0700);
    setenv("PATH", (Path("bin") + ":" + mOldPath).c_str(), 1);
    mkdir(Path("tmp").c_str(), 0700);
    mHadTmpDir = getenv("TMPDIR") != nullptr;
    if (mHadTmpDir) mOldTmpDir = getenv("TMPDIR");
    setenv("TMPDIR", Path("tmp").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", mOldPath.c_str(), 1);
    if (mHadTmpDir) setenv("TMPDIR", mOldTmpDir.c_str(), 1); else unsetenv("TMPDIR");
    PictureFiles::TearDown();
  }
  std::vector<std::string> TmpEntries() { return EntriesOf(Path("tmp")); }
  std::string mOldPath, mOldTmpDir;
  bool mHadTmpDir = false;
};

TEST_F(PictConversion, ConvertGetsThePathAsOneLiteralPictArgumentAndLeavesNothingBehind) {
  BMPFixture f;
  f.width = 1, f.height = 1, f.rows = {{0x10, 0x20, 0x30}};
  std::vector<uint8_t> bmp = f.Bytes();
  WriteFile("fixture.bmp", std::string(bmp.begin(), bmp.end()));
  const char* name = "a b;$(touch pwned)'`x`.PICT";
  WriteFile(name, "not really a PICT");
  const std::vector<std::string> before = TmpEntries();
  PictureRef picture(Open(Path(name)));
  ASSERT_NE(nullptr, picture.o);
  EXPECT_EQ(PeerPixels{0x302010}, PicturePixels(picture.o));
  std::string args = ReadFile(Path("args"));
  ASSERT_EQ(0u, args.find("pict:" + Path(name) + "\nBMP3:")) << args;
  EXPECT_NE(0, access(Path("pwned").c_str(), F_OK));
  EXPECT_NE(0, access("pwned", F_OK));
  EXPECT_EQ(before, TmpEntries());
  EXPECT_NE(0, access("/tmp/ConvertedImage.bmp", F_OK));
}

TEST_F(PictConversion, NoOutputAnswersNil) {
  // Without the fixture the copy fails: no converted file appears.
  WriteFile("x.pct", "data");
  const std::vector<std::string> before = TmpEntries();
  EXPECT_EQ(nullptr, Open(Path("x.pct")));
  EXPECT_EQ(before, TmpEntries());
}

// A real conversion needs ImageMagick, which is not part of the machine's set-up.
TEST_F(PictureFiles, RealConversionWhereImageMagickIsInstalled) {
  std::string version;
  FILE* p = popen("convert -version 2>/dev/null", "r");
  char buffer[256];
  while (p && fgets(buffer, sizeof buffer, p)) version += buffer;
  if (p) pclose(p);
  if (version.find("ImageMagick") == std::string::npos || access("/usr/bin/convert", X_OK) != 0)
    GTEST_SKIP() << "ImageMagick is not installed";
  GdkPixbuf* source = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4, 3);
  gdk_pixbuf_fill(source, 0xFF000000);
  ASSERT_TRUE(gdk_pixbuf_save(source, Path("red.png").c_str(), "png", nullptr, nullptr));
  g_object_unref(source);
  ASSERT_EQ(0, system(("convert " + Path("red.png") + " pict:" + Path("red.pict")).c_str()));
  PictureRef picture(Open(Path("red.pict")));
  ASSERT_NE(nullptr, picture.o);
  EXPECT_EQ(PeerPixels(12, 0xFF0000), PicturePixels(picture.o));
}

}  // namespace
