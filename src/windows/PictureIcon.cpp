// Pictures made into icon pixbufs for status icons and menu items.
#include "windows/PictureIcon.h"

#include <gdk/gdk.h>

#include <algorithm>

#include "graphics/drawables/Drawable.h"
#include "graphics/gtk/DrawablePixels.h"
#include "graphics/pictures/Picture.h"
#include "windows/PixbufAlpha.h"

// Turns a picture's pixmap into a new RGBA pixbuf, then edits its alpha from the kept mask or the
// white pixels. PictureHasImage tests for the same pixmap that PictureIconPixbuf needs before it
// copies.
bool PictureHasImage(RuntimeObject* picture) {
  Drawable* drawable = PictureDrawable(picture);
  return drawable && drawable->GetPixmap();
}

GdkPixbuf* PictureIconPixbuf(RuntimeObject* picture) {
  Drawable* drawable = PictureDrawable(picture);
  GdkPixmap* pixmap = drawable ? drawable->GetPixmap() : nullptr;
  if (!pixmap) return nullptr;
  int width = 0, height = 0;
  drawable->GetSize(width, height);
  // A pixbuf needs positive dimensions, so a size of 0 becomes 1.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, std::max(width, 1), std::max(height, 1));
  if (!pixbuf) return nullptr;
  if (!CopyDrawablePixels(pixbuf, pixmap, nullptr, 0, 0, 0, 0, gdk_pixbuf_get_width(pixbuf),
                                    gdk_pixbuf_get_height(pixbuf))) {
    // The new pixbuf still belongs to this function, so it is released on failure.
    g_object_unref(pixbuf);
    return nullptr;
  }
  RuntimeObject* maskPicture = PictureKeptMask(picture);
  // A mask takes precedence: the Transparent flag is looked at only when there is no mask
  // drawable.
  if (Drawable* mask = PictureDrawable(maskPicture)) SetAlphaFromMask(pixbuf, mask->GetPixbuf());
  else if (PictureTransparent(picture)) MakeWhitePixelsTransparent(pixbuf);
  return pixbuf;
}
