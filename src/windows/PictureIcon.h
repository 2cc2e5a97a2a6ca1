// A picture as an icon: its pixels in a new RGBA pixbuf, with the alpha of its
// mask or, when its Transparent flag is set, white made transparent.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "runtime/objects/RuntimeObject.h"

// Whether the picture has pixels to show.
bool PictureHasImage(RuntimeObject* picture);
// A new pixbuf (the caller owns it); nil without pixels.
GdkPixbuf* PictureIconPixbuf(RuntimeObject* picture);
