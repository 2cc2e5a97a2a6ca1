// Pictures' vector contents, packing and pixel surfaces: a vector picture's
// size and empty Objects group, PicturePacker's bytes, RGBSurface pixels out of
// range, flood fills (the own colour, a comb whose teeth need more than 10,000
// pending segments, compared with a reference fill), and colour maps with their
// exceptions.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>
#include <deque>
#include <vector>

#include "graphics/pictures/BMPEncoder.h"
#include "graphics/pictures/Picture.h"
#include "graphics/pictures/PictureFileCodecs.h"
#include "graphics/pictures/RGBSurface.h"
#include "graphics/shapes/Shapes.h"
#include "graphics/drawables/DrawablePane.h"
#include "graphics/language/GraphicsObject.h"
#include "runtime/arrays/RuntimeArray.h"
#include "support/RaiseCapture.h"

namespace {

// Owns one reference to a runtime object and unlocks it when the scope ends, so a test that stops
// early at an ASSERT still gives it back. A null object is allowed and is not unlocked.
struct Ref {
  RuntimeObject* o;
  explicit Ref(RuntimeObject* object) : o(object) {}
  ~Ref() {
    if (o) RuntimeUnlockObject(o);
  }
  // Copying is forbidden because two copies would each unlock the same single reference.
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
};

// A picture decoded from RGB rows (0xRRGGBB per pixel, top row first).
RuntimeObject* PictureOf(int width, int height, const std::vector<uint32_t>& pixels) {
  // The colours are split into bytes in red, green, blue order with no padding between rows, which
  // is why the encoder gets a row stride of width * 3. Going through a BMP file gives the picture
  // exact pixels without drawing them.
  std::vector<uint8_t> rgb;
  for (uint32_t p : pixels) rgb.push_back(uint8_t(p >> 16)), rgb.push_back(uint8_t(p >> 8)), rgb.push_back(uint8_t(p));
  std::vector<uint8_t> file = EncodeBMP(rgb.data(), width * 3, width, height, 72, 72);
  return NewPictureOfDrawable(DecodeBMPToDrawable(file.data(), file.size()));
}

// Reads through the surface's own getter, row by row from the top, so the result can be compared
// directly with the vector given to PictureOf.
std::vector<uint32_t> SurfacePixels(RuntimeObject* surface, int width, int height) {
  std::vector<uint32_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.push_back(uint32_t(rgbSurfaceGetPixel(surface, x, y)));
  return out;
}

// The picture's pixels as the X server holds them, read past the surface's cache.
std::vector<uint32_t> ServerPixels(RuntimeObject* picture) {
  DrawablePane* pane = dynamic_cast<DrawablePane*>(PictureDrawable(picture));
  int width = 0, height = 0;
  gdk_drawable_get_size(pane->GetPixmap(), &width, &height);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_drawable(nullptr, pane->GetPixmap(), gdk_colormap_get_system(), 0, 0, 0, 0,
                                                   width, height);
  std::vector<uint32_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The address is built from the pixbuf's own stride and channel count: rows may be padded,
      // and a pixel may take three or four bytes.
      const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                        x * gdk_pixbuf_get_n_channels(pixbuf);
      out.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  g_object_unref(pixbuf);
  return out;
}

// The 4-connected region of the seed, breadth first.
std::vector<uint32_t> ReferenceFill(std::vector<uint32_t> pixels, int width, int height, int x, int y,
                                    uint32_t fill) {
  // The pixels are taken by value, so the caller's vector stays as it was and can serve as the
  // unfilled picture again.
  const uint32_t old = pixels[size_t(y * width + x)];
  // Without this return a fill with the region's own colour would never end: painted pixels would
  // still equal the old colour and be queued again and again.
  if (old == fill) return pixels;
  std::deque<std::pair<int, int>> queue{{x, y}};
  pixels[size_t(y * width + x)] = fill;
  while (!queue.empty()) {
    auto [px, py] = queue.front();
    queue.pop_front();
    const int next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
    for (const auto& n : next)
      if (n[0] >= 0 && n[1] >= 0 && n[0] < width && n[1] < height && pixels[size_t(n[1] * width + n[0])] == old) {
        // A pixel is painted when it is queued, not when it is taken out, so a neighbour reached
        // from two sides enters the queue only once.
        pixels[size_t(n[1] * width + n[0])] = fill;
        queue.push_back({n[0], n[1]});
      }
  }
  return pixels;
}

// Builds a one-dimensional map holding f(i) at index i. The upper bound is itself an index, so 255
// gives 256 entries. The caller releases the array with RuntimeUnlockArray.
RuntimeArray* Map(int32_t upperBound, uint32_t (*f)(int32_t)) {
  RuntimeArray* a = CreateArray(1, kArrayInt32, upperBound);
  for (int32_t i = 0; i <= upperBound; ++i) static_cast<int32_t*>(a->storage)[i] = int32_t(f(i));
  return a;
}

class PictureSurfaces : public ::testing::Test {
 protected:
  // gtk_init_check reports a display that cannot be opened by returning false, where gtk_init
  // would end the process; the assertion turns that into a test failure.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
};

TEST_F(PictureSurfaces, AVectorPictureHasItsSizeAndAnEmptyGroup) {
  Ref picture(newPicture(10, 20, 0));
  EXPECT_EQ(10, pictureWidthGetter(picture.o, 0));
  EXPECT_EQ(20, pictureHeightGetter(picture.o, 0));
  EXPECT_EQ(nullptr, pictureGraphicsGetter(picture.o, 0));
  EXPECT_EQ(0, PictureDepthGetter(picture.o, 0));
  Ref objects(pictureGroup2DGetter(picture.o, 0));
  ASSERT_NE(nullptr, objects.o);
  EXPECT_EQ(kTagGroup, AsShape(objects.o)->tag);
  EXPECT_EQ(0, Group2DCount(objects.o, 0));
  EXPECT_EQ(nullptr, pictureRGBSurfaceGetter(picture.o, 0));
  // A picture with pixels starts without a group but accepts one. The getter must then answer the
  // very same object, not a copy.
  Ref pixels(newPicture(4, 4, 32));
  EXPECT_EQ(nullptr, pictureGroup2DGetter(pixels.o, 0));
  pictureGroup2DSetter(pixels.o, 0, objects.o);
  Ref again(pictureGroup2DGetter(pixels.o, 0));
  EXPECT_EQ(objects.o, again.o);
}

TEST_F(PictureSurfaces, PackerOfATwoByOneWhitePicture) {
  Ref picture(newPicture(2, 1, 32));
  stringStorage* packed = PicturePacker(picture.o);
  ASSERT_NE(nullptr, packed);
  // Two 4-byte header words, width and height, plus 2 x 1 pixels of 4 bytes make 16. Each pixel is
  // a word 0xRRGGBB with a zero high byte, and a new picture is white.
  ASSERT_EQ(16, stringStorage::Length(packed));
  int32_t words[4];
  std::memcpy(words, stringStorage::CString(packed), 16);
  EXPECT_EQ(2, words[0]);
  EXPECT_EQ(1, words[1]);
  EXPECT_EQ(0xFFFFFF, words[2]);
  EXPECT_EQ(0xFFFFFF, words[3]);
  // The packed string comes with a reference of its own, which the test has to give back; a Ref
  // does not fit because this is not a runtime object.
  stringStorage::RemoveReference(packed);
  EXPECT_EQ(nullptr, PicturePacker(nullptr));
}

TEST_F(PictureSurfaces, PixelsOutsideReadZeroAndAreNotWritten) {
  Ref picture(PictureOf(2, 2, {0x102030, 0x405060, 0x708090, 0xA0B0C0}));
  Ref surface(pictureRGBSurfaceGetter(picture.o, 0));
  ASSERT_NE(nullptr, surface.o);
  EXPECT_EQ(0x405060, rgbSurfaceGetPixel(surface.o, 1, 0));
  EXPECT_EQ(0x708090, rgbSurfaceGetPixel(surface.o, 0, 1));
  // Points past 16 bits are outside too, never wrapped onto a pixel (x 65,537
  // once read and wrote pixel 1).
  for (auto [x, y] : {std::pair{-1, 0}, std::pair{2, 0}, std::pair{0, -1}, std::pair{0, 2}, std::pair{65536, 0},
                      std::pair{65537, 1}, std::pair{0, 65536}, std::pair{1, -65535}, std::pair{-65536, -65536},
                      std::pair{INT32_MIN, 0}, std::pair{0, INT32_MIN + 1}, std::pair{INT32_MAX, INT32_MAX}}) {
    SCOPED_TRACE(testing::Message() << x << ", " << y);
    EXPECT_EQ(0, rgbSurfaceGetPixel(surface.o, x, y));
    // The write is tried at the same point as the read. Cut to 16 bits, (1, -65535) would become
    // (1, 1) and (65536, 0) would become (0, 0), so a wrapped write would show up as red in the
    // comparison after the loop.
    rgbSurfaceSetPixel(surface.o, x, y, 0xFF0000);
  }
  EXPECT_EQ((std::vector<uint32_t>{0x102030, 0x405060, 0x708090, 0xA0B0C0}), SurfacePixels(surface.o, 2, 2));
  // The last valid corner still takes a write, so the checks above do not pass merely because
  // writing does nothing.
  rgbSurfaceSetPixel(surface.o, 1, 1, 0x00FF00);
  EXPECT_EQ(0x00FF00, rgbSurfaceGetPixel(surface.o, 1, 1));
}

TEST_F(PictureSurfaces, FloodFills) {
  const uint32_t kWall = 0x000000, kOpen = 0xFFFFFF, kPaint = 0x3366CC;
  // A comb: an open top row and teeth in every other column below it; filling
  // the row's first neighbour row pushes one pending segment per tooth.
  const int width = 2 * 12000, height = 4;
  // The even columns stay open, which gives 12,000 teeth, each three pixels deep and joined to the
  // others only through row 0.
  std::vector<uint32_t> comb(size_t(width * height), kOpen);
  for (int y = 1; y < height; ++y)
    for (int x = 1; x < width; x += 2) comb[size_t(y * width + x)] = kWall;
  comb[size_t(3 * width + 4)] = kWall;  // one tooth cut short
  Ref picture(PictureOf(width, height, comb));
  Ref surface(pictureRGBSurfaceGetter(picture.o, 0));
  ASSERT_NE(nullptr, surface.o);
  RaiseCapture raised;
  rgbSurfaceSeedFill(surface.o, 0, 0, int32_t(kOpen));  // its own colour
  EXPECT_EQ(comb, SurfacePixels(surface.o, width, height));
  // The seed lies inside the tooth at column 6, so the fill must climb to row 0, run along it and
  // descend into all the other teeth. It covers 24,000 + 12,000 * 3 - 1 = 59,999 pixels, the one
  // missing being the wall at (4, 3).
  rgbSurfaceSeedFill(surface.o, 6, 2, int32_t(kPaint));
  EXPECT_EQ(ReferenceFill(comb, width, height, 6, 2, kPaint), SurfacePixels(surface.o, width, height));
  EXPECT_EQ(ReferenceFill(comb, width, height, 6, 2, kPaint), ServerPixels(picture.o));
  EXPECT_EQ(0u, raised.count());
  // The first column past the right edge and the row above the top: a seed outside raises an
  // exception, unlike reading or writing a single pixel there, which is silently ignored.
  rgbSurfaceSeedFill(surface.o, width, 0, int32_t(kPaint));
  rgbSurfaceSeedFill(surface.o, 0, -1, int32_t(kPaint));
  EXPECT_EQ((std::vector<std::string>{"OutOfBoundsException", "OutOfBoundsException"}), raised.classNames());
}

TEST_F(PictureSurfaces, FillsReachTheServerExactly) {
  // Two rooms in a 40 x 30 picture of assorted colours: each fill changes one
  // room only, and what the server holds afterwards is the reference picture,
  // also after a pixel written in between.
  const uint32_t kWall = 0x000000, kRoom = 0xFEFDFC;
  std::vector<uint32_t> pixels(40 * 30);
  // The multiplication scatters the index over 24 bits, so neighbouring pixels differ and a
  // shifted or misplaced row would be noticed. Pixel 1, for example, becomes 0x3779B1.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
  // All four bounds are inclusive and form the wall. The first room therefore has an interior of 9
  // x 5 pixels, the second one of 16 x 16.
  const auto room = [&](int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        pixels[size_t(y * 40 + x)] = (x == left || x == right || y == top || y == bottom) ? kWall : kRoom;
  };
  room(2, 3, 12, 9);
  room(20, 10, 37, 27);
  Ref picture(PictureOf(40, 30, pixels));
  Ref surface(pictureRGBSurfaceGetter(picture.o, 0));
  ASSERT_NE(nullptr, surface.o);
  // The expected picture is computed from the test's own vector, never from what the surface
  // answers, so an error in the surface cannot hide in both sides.
  std::vector<uint32_t> expected = ReferenceFill(pixels, 40, 30, 5, 5, 0x01FF80);
  rgbSurfaceSeedFill(surface.o, 5, 5, 0x01FF80);
  EXPECT_EQ(expected, ServerPixels(picture.o));
  // This pixel lies inside the second room and becomes a wall just before that room is filled. A
  // fill working from stale pixels would paint over it; the right one covers 255 of the 256
  // interior pixels.
  rgbSurfaceSetPixel(surface.o, 25, 15, int32_t(kWall));
  expected[size_t(15 * 40 + 25)] = kWall;
  // Filling starts from the previous expectation, so the first room's colour and the single
  // written pixel are checked again together with the second fill.
  expected = ReferenceFill(expected, 40, 30, 30, 20, 0x7F0080);
  rgbSurfaceSeedFill(surface.o, 30, 20, 0x7F0080);
  EXPECT_EQ(expected, ServerPixels(picture.o));
  EXPECT_EQ(expected, SurfacePixels(surface.o, 40, 30));
}

// The picture's Graphics and its surface draw with one GC: a pixel the surface
// writes in blue leaves the Graphics's next fill in its own red, though the
// Graphics's colour did not change in between.
TEST_F(PictureSurfaces, APixelWrittenBetweenFillsOfTheGraphicsKeepsItsColour) {
  Ref picture(PictureOf(4, 1, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
  Ref surface(pictureRGBSurfaceGetter(picture.o, 0));
  Ref g(pictureGraphicsGetter(picture.o, 0));
  ASSERT_NE(nullptr, surface.o);
  ASSERT_NE(nullptr, g.o);
  graphicsForeColorSetter(g.o, 0, 0xFF0000);
  RuntimeGraphicsFillRect(g.o, 0, 0, 1, 1);
  rgbSurfaceSetPixel(surface.o, 1, 0, 0x0000FF);
  RuntimeGraphicsFillRect(g.o, 2, 0, 1, 1);
  // The third pixel would be blue if the Graphics assumed its red was still set in the GC. The
  // fourth is never drawn on and stays white.
  EXPECT_EQ((std::vector<uint32_t>{0xFF0000, 0x0000FF, 0xFF0000, 0xFFFFFF}), ServerPixels(picture.o));
}

TEST_F(PictureSurfaces, ColourMaps) {
  const std::vector<uint32_t> pixels{0x000000, 0x123456, 0xFFFFFF, 0x80FF01};
  Ref picture(PictureOf(2, 2, pixels));
  Ref surface(pictureRGBSurfaceGetter(picture.o, 0));
  ASSERT_NE(nullptr, surface.o);
  RaiseCapture raised;
  // An upper bound of 254 is one entry short, and 0 is a map with a single entry. Both must be
  // refused with the bound named in the message.
  for (int32_t bound : {254, 0}) {
    RuntimeArray* bad = Map(bound, [](int32_t i) { return uint32_t(i); });
    rgbSurfaceTransform(surface.o, bad);
    RuntimeUnlockArray(bad);
    // This must stop the test on failure because the next lines read the first record. Clearing at
    // the end of each turn keeps the expected count at one.
    ASSERT_EQ(1u, raised.count());
    EXPECT_EQ("UnsupportedFormatException", raised.raised()[0].className);
    EXPECT_EQ("Transform map UBound must be 255, not " + std::to_string(bound), raised.raised()[0].message);
    raised.clear();
  }
  EXPECT_EQ(pixels, SurfacePixels(surface.o, 2, 2));
  RuntimeArray* identity = Map(255, [](int32_t i) { return uint32_t(i); });
  RuntimeArray* invert = Map(255, [](int32_t i) { return uint32_t(255 - i); });
  rgbSurfaceTransform(surface.o, identity);
  EXPECT_EQ(pixels, SurfacePixels(surface.o, 2, 2));
  rgbSurfaceTransform(surface.o, invert);
  // Each channel is looked up separately: 0x12 becomes 255 - 18 = 237, or 0xED, so 0x123456 turns
  // into 0xEDCBA9.
  EXPECT_EQ((std::vector<uint32_t>{0xFFFFFF, 0xEDCBA9, 0x000000, 0x7F00FE}), SurfacePixels(surface.o, 2, 2));
  // The three maps apply to red, green and blue in that order, and to the already inverted pixels.
  // Only red is inverted back, so 0xEDCBA9 becomes 0x12CBA9.
  rgbSurfaceTransformRGB(surface.o, invert, identity, identity);
  EXPECT_EQ((std::vector<uint32_t>{0x00FFFF, 0x12CBA9, 0xFF0000, 0x8000FE}), SurfacePixels(surface.o, 2, 2));
  EXPECT_EQ((std::vector<uint32_t>{0x00FFFF, 0x12CBA9, 0xFF0000, 0x8000FE}), ServerPixels(picture.o));
  RuntimeUnlockArray(identity);
  RuntimeUnlockArray(invert);
  EXPECT_EQ(0u, raised.count());
}

}  // namespace
