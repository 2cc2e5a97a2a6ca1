// The plug-in callbacks on Graphics objects and pictures (see the header).
#include "plugins/callbacks/PluginGraphicsCallbacks.h"

#include <gdk/gdk.h>

#include <memory>

#include "graphics/context/Graphics.h"
#include "graphics/context/RGBColor.h"
#include "graphics/drawables/DrawablePane.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

// Gives plug-ins access to drawing contexts and pictures through plain C entries. An entry turns
// the runtime object into its native Graphics or Drawable with ContextOf or DrawableOf, which
// report a nil object under the given number, and then works on the native object only if there is
// one. Text styles and picture descriptions are copied between native state and records the
// plug-in owns. A locked description stays locked until the plug-in calls
// unlockPictureDescription. Pictures can also be built from raw pixels, which are repacked to
// three bytes each and drawn into a new pixmap.
const char kSource[] = "plugin";
enum : uint8_t { kBold = 1, kItalic = 2, kUnderline = 4 };

// The native context of a Graphics object; nil (reported for a nil object) otherwise.
Graphics* ContextOf(RuntimeObject* graphics, int line) {
  if (!graphics) ReportFailedAssertion(kSource, line, "graphics");
  return GraphicsContextOf(graphics);
}

Drawable* DrawableOf(RuntimeObject* picture, int line) {
  if (!picture) ReportFailedAssertion(kSource, line, "picture");
  return PictureDrawable(picture);
}

// Fills the fields that lie outside the nested description; both lock entries call it once the
// drawable has filled that part.
void FillDescription(RuntimeObject* picture, Drawable* drawable, VORNpictureDescription* out) {
  out->depth = drawable->GetDepth();
  out->transparent = uint8_t(PictureTransparent(picture));
}

// The caller must set the font field before the call, since whatever pointer it holds is released
// here. When there is no context the record is left untouched.
__attribute__((noinline)) void GetStyleWork(RuntimeObject* graphics, VORNfontStyle* style) {
  Graphics* g = ContextOf(graphics, 7500);
  if (!g || !style) return;
  // The record holds one reference to its font name: the old one goes.
  stringStorage::RemoveReference(style->font);
  string font = g->TextFont();
  style->font = font.ExtractStringStorage();
  style->size = g->TextSize();
  style->colour = graphicsForeColorGetter(graphics, 0);
  // Each style is one bit: a value of 5 reads as bold and underline without italic.
  uint8_t bits = g->StyleBits();
  style->bold = (bits & kBold) != 0;
  style->italic = (bits & kItalic) != 0;
  style->underline = (bits & kUnderline) != 0;
  style->last = 0;
}

__attribute__((noinline)) void SetStyleWork(RuntimeObject* graphics, const VORNfontStyle* style) {
  Graphics* g = ContextOf(graphics, 7510);
  if (!g || !style) return;
  // A nil font keeps the context's current one, while size, colour and the three style flags are
  // always replaced.
  if (style->font) g->SetTextFont(string(style->font));
  g->SetTextSize(style->size);
  graphicsForeColorSetter(graphics, 0, style->colour);
  g->SetStyleBits(uint8_t((style->bold ? kBold : 0) | (style->italic ? kItalic : 0) |
                          (style->underline ? kUnderline : 0)));
}

// The bytes per pixel of a layout; 0 for an unknown one.
int32_t PixelSize(int32_t type) {
  switch (type) {
    case kPixelRGB:
    case kPixelBGR: return 3;
    case kPixelXRGB:
    case kPixelBGRX: return 4;
    default: return 0;
  }
}

// a × b when it fits a signed 32-bit value.
bool Product(int32_t a, int32_t b, int32_t* out) { return !__builtin_mul_overflow(a, b, out); }

__attribute__((noinline)) RuntimeObject* BuildFromBufferWork(int32_t width, int32_t height, int32_t type,
                                                            const uint8_t* data, int32_t rowBytes) {
  int32_t pixelSize = PixelSize(type);
  int32_t rowUsed = 0, sourceBytes = 0, pixels = 0, bufferBytes = 0;
  // Every size is checked before anything is made: a product that overflows
  // would make a short buffer and a wild read of the plug-in's data.
  if (!data || width <= 0 || height <= 0 || pixelSize == 0) return nullptr;
  // Rows may carry padding but may not be short: 5 RGB pixels use 15 bytes, so a rowBytes of 16
  // passes and 14 fails. A negative rowBytes fails here too, as rowUsed is positive.
  if (!Product(width, pixelSize, &rowUsed) || rowBytes < rowUsed) return nullptr;
  // At 30000 by 30000 RGB a row of 90000 bytes fits, but 90000 × 30000 is 2,700,000,000, above the
  // signed limit of 2,147,483,647, so the answer is nil.
  if (!Product(rowBytes, height, &sourceBytes) || !Product(width, height, &pixels) ||
      !Product(pixels, 3, &bufferBytes))
    return nullptr;
  DrawablePane* pane = NewDrawablePane(width, height, 24);
  if (!pane) return nullptr;
  if (!pane->HasPixmap()) {
    // No picture holds the pane yet, so it has to be released here.
    pane->Release();
    return nullptr;
  }
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[size_t(bufferBytes)]);
  uint8_t* to = buffer.get();
  for (int32_t row = 0; row < height; ++row) {
    // Each row starts at a multiple of rowBytes, which skips any padding, while the output pointer
    // runs on without gaps.
    const uint8_t* from = data + size_t(row) * size_t(rowBytes);
    for (int32_t x = 0; x < width; ++x, from += pixelSize, to += 3) {
      // The output order is red, green, blue. XRGB bytes 00 11 22 33 skip the first and give 11 22
      // 33; BGRX bytes 33 22 11 00 fall to the default, which ignores the fourth, and give the
      // same. Unknown layouts were turned away above.
      switch (type) {
        case kPixelRGB: to[0] = from[0], to[1] = from[1], to[2] = from[2]; break;
        case kPixelBGR: to[0] = from[2], to[1] = from[1], to[2] = from[0]; break;
        case kPixelXRGB: to[0] = from[1], to[1] = from[2], to[2] = from[3]; break;
        default: to[0] = from[2], to[1] = from[1], to[2] = from[0]; break;
      }
    }
  }
  // The row stride is width * 3 because the buffer is packed; the plug-in's rowBytes would skew
  // the image.
  gdk_draw_rgb_image(pane->GetPixmap(), pane->GetGC(), 0, 0, width, height, GDK_RGB_DITHER_MAX, buffer.get(),
                     width * 3);
  // The drawing went straight to the pixmap, so anything the pane had cached before it would be
  // out of date.
  pane->InvalidateCache();
  return NewPictureOfDrawable(pane);
}

__attribute__((noinline)) int32_t LockKindWork(RuntimeObject* picture, VORNpictureDescription* out, int32_t kind) {
  Drawable* drawable = DrawableOf(picture, 7560);
  if (!drawable || !out) return 0;
  // A kind the drawable gives is locked once; kind 0 (any) takes its own
  // description; another kind fails.
  if (!drawable->LockDescriptionOfKind(out->description, kind)) {
    if (kind != 0) return 0;
    drawable->LockDescription(out->description);
  }
  FillDescription(picture, drawable, out);
  return 1;
}

}  // namespace

extern "C" {

void VORNGetGraphicsFontStyle(RuntimeObject* graphics, VORNfontStyle* style) noexcept { GetStyleWork(graphics, style); }

void VORNSetGraphicsStyle(RuntimeObject* graphics, const VORNfontStyle* style) noexcept {
  SetStyleWork(graphics, style);
}

void VORNGetGraphicsOrigin(RuntimeObject* graphics, int32_t* x, int32_t* y) noexcept {
  Graphics* g = ContextOf(graphics, 7520);
  // Either pointer may be nil. Without a context the given ones still receive 0, so the plug-in
  // never reads an unset value.
  if (x) *x = g ? g->OriginX() : 0;
  if (y) *y = g ? g->OriginY() : 0;
}

void VORNSetGraphicsOrigin(RuntimeObject* graphics, int32_t x, int32_t y) noexcept {
  if (Graphics* g = ContextOf(graphics, 7525)) g->SetOrigin(x, y);
}

void* VORNGraphicsDC(RuntimeObject* graphics) noexcept {
  // A context that is not a GraphicsGTK also answers nil, as the cast then fails.
  auto* g = dynamic_cast<GraphicsGTK*>(ContextOf(graphics, 7530));
  return g ? g->ForeColorGC() : nullptr;
}

void* VORNGraphicsGdkDrawable(RuntimeObject* graphics) noexcept {
  Graphics* g = ContextOf(graphics, 7535);
  return g ? GraphicsGdkDrawable(g) : nullptr;
}

RuntimeObject* VORNGetPictureMask(RuntimeObject* picture, int32_t create) noexcept {
  if (!picture) {
    ReportFailedAssertion(kSource, 7540, "picture");
    return nullptr;
  }
  if (create & 0xFF) return pictureMaskGetter(picture, 0);
  // Without create, only a mask the picture already keeps is returned, and the reference added
  // here is the caller's.
  RuntimeObject* mask = PictureKeptMask(picture);
  RuntimeLockObject(mask);
  return mask;
}

// Nothing is cached on this platform.
void VORNPictureClearCache(RuntimeObject*) noexcept {}

RuntimeObject* VORNBuildPictureFromBuffer(int32_t width, int32_t height, int32_t pixelType, const void* data,
                                          int32_t rowBytes) noexcept {
  return BuildFromBufferWork(width, height, pixelType, static_cast<const uint8_t*>(data), rowBytes);
}

// Answers nil whatever the description, so a caller always needs another way to get its picture.
RuntimeObject* VORNBuildPictureFromPictureDescription(const VORNpictureDescription*, int32_t) noexcept {
  return nullptr;
}

RuntimeObject* VORNBuildPictureFromGWorld(void*, int32_t) noexcept { return nullptr; }

// Returns nothing: with no drawable the record stays as it was, so a plug-in that must know
// whether the lock was made should use VORNLockPictureDescription.
void lockPictureDescription(RuntimeObject* picture, VORNpictureDescription* out) noexcept {
  Drawable* drawable = DrawableOf(picture, 7550);
  if (!drawable || !out) return;
  drawable->LockDescription(out->description);
  FillDescription(picture, drawable, out);
}

int32_t VORNLockPictureDescription(RuntimeObject* picture, VORNpictureDescription* out, int32_t kind) noexcept {
  return LockKindWork(picture, out, kind);
}

void unlockPictureDescription(RuntimeObject* picture) noexcept {
  if (Drawable* drawable = DrawableOf(picture, 7570)) drawable->UnlockDescription();
}

void VORNDrawPicturePrimitive(RuntimeObject* graphics, RuntimeObject* picture, const VQ::Rect* destination,
                              int32_t flags) noexcept {
  Graphics* g = ContextOf(graphics, 7580);
  // Both objects are looked up before either is tested, so two nil arguments give two reports.
  Drawable* drawable = DrawableOf(picture, 7581);
  if (g && drawable && destination) drawable->Draw(g, *destination, (flags & 0xFF) != 0);
}
}
