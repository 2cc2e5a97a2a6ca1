// The picture makers of files and resources over offscreen panes.
#include "graphics/pictures/PictureFileCodecs.h"

#include <gdk/gdk.h>

#include "files/items/PictureFiles.h"
#include "graphics/drawables/DrawablePane.h"
#include "graphics/gtk/DrawablePixels.h"
#include "graphics/gtk/XErrorTrap.h"
#include "graphics/pictures/BMPDecoder.h"
#include "graphics/pictures/BMPEncoder.h"
#include "graphics/pictures/Picture.h"
#include "runtime/image/ResourceManager.h"

namespace {

// Nil for an empty picture and for one beyond the picture limits or refused by the server.
DrawablePane* NewPane(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  return NewDrawablePane(width, height, 24);
}

RuntimeObject* NewResourcePicture(const void* bmp, int32_t size) {
  if (size < 0) return nullptr;
  return NewPictureOfDrawable(DecodeBMPToDrawable(static_cast<const unsigned char*>(bmp), size_t(size)));
}

RuntimeObject* DecodeBMPPicture(const uint8_t* file, size_t size) {
  return NewPictureOfDrawable(DecodeBMPToDrawable(file, size));
}

}  // namespace

DrawablePane* DecodeBMPToDrawable(const unsigned char* file, size_t size) {
  BMPPixels pixels;
  if (!file || !DecodeBMPPixels(file, size, pixels)) return nullptr;
  DrawablePane* pane = NewPane(pixels.width, pixels.height);
  if (pane && pane->HasPixmap())
    gdk_draw_rgb_image(pane->GetPixmap(), pane->GetGC(), 0, 0, pixels.width, pixels.height, GDK_RGB_DITHER_MAX,
                       pixels.rgb.data(), pixels.width * 3);
  return pane;
}

bool EncodePictureAsBMP(RuntimeObject* picture, std::vector<uint8_t>* file) {
  Drawable* drawable = PictureDrawable(picture);
  GdkPixmap* pixmap = drawable ? drawable->GetPixmap() : nullptr;
  if (!pixmap) return false;
  int width = 0, height = 0;
  drawable->GetSize(width, height);
  if (width < 1 || height < 1) return false;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  if (!pixbuf) return false;
  bool copied = CopyDrawablePixels(pixbuf, pixmap, nullptr, 0, 0, 0, 0, width, height) != nullptr;
  if (copied)
    *file = EncodeBMP(gdk_pixbuf_get_pixels(pixbuf), gdk_pixbuf_get_rowstride(pixbuf), width, height,
                      drawable->HorizontalResolution(), drawable->VerticalResolution());
  g_object_unref(pixbuf);
  return copied && !file->empty();
}

RuntimeObject* LoadPictureWithPixbuf(const char* path) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path, nullptr);
  if (!pixbuf) return nullptr;
  int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  DrawablePane* pane = NewPane(width, height);
  if (pane && pane->HasPixmap())
    gdk_pixbuf_render_to_drawable(pixbuf, pane->GetPixmap(), pane->GetGC(), 0, 0, 0, 0, width, height,
                                  GDK_RGB_DITHER_NONE, 0, 0);
  g_object_unref(pixbuf);
  return NewPictureOfDrawable(pane);
}

RuntimeObject* LoadXPMPicture(const char* path) {
  // GDK's XPM loader wants a drawable for the visual: a 1 x 1 offscreen picture.
  DrawablePane* scratch = NewPane(1, 1);
  GdkPixmap* xpm = nullptr;
  // The file declares the pixmap's size: a pixmap the server refuses is no picture.
  bool made = RunTrappingXErrors([&] {
    if (scratch && scratch->HasPixmap()) xpm = gdk_pixmap_create_from_xpm(scratch->GetPixmap(), nullptr, nullptr, path);
  });
  if (scratch) scratch->Release();
  if (xpm && !made) {
    RunTrappingXErrors([&] { g_object_unref(xpm); });
    return nullptr;
  }
  if (!xpm) return nullptr;
  int width = 0, height = 0;
  gdk_drawable_get_size(xpm, &width, &height);
  DrawablePane* pane = NewPane(width, height);
  if (pane && pane->HasPixmap()) gdk_draw_drawable(pane->GetPixmap(), pane->GetGC(), xpm, 0, 0, 0, 0, width, height);
  g_object_unref(xpm);
  return NewPictureOfDrawable(pane);
}

void InstallPictureFileHooks() {
  PictureFileHooks files = {};
  files.loadWithPixbuf = LoadPictureWithPixbuf;
  files.loadXPM = LoadXPMPicture;
  files.decodeBMP = DecodeBMPPicture;
  files.encodeBMP = EncodePictureAsBMP;
  files.maxBMPFileSize = kBMPMaxFileSize;
  SetPictureFileHooks(files);
  ResourceObjectHooks resources = GetResourceObjectHooks();
  resources.newPicture = NewResourcePicture;
  SetResourceObjectHooks(resources);
}
