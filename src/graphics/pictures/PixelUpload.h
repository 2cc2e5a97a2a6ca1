// Copying a rectangle of a pixbuf's RGBA rows back into a pixmap.
#pragma once

typedef struct _GdkDrawable GdkPixmap;
typedef struct _GdkGC GdkGC;
typedef struct _GdkPixbuf GdkPixbuf;

// Draws the colour bytes of the rectangle (x, y, width, height) of a pixbuf of
// four channels to the same place of the pixmap. On a true-colour visual with
// eight bits a channel and four bytes a pixel the rows are converted once into
// one image and put in one request; on any other the conversion is GdkRGB's.
void UploadPixbufRect(GdkPixmap* pixmap, GdkGC* gc, GdkPixbuf* pixbuf, int x, int y, int width, int height);
