// Alpha-channel edits of RGBA pixbufs.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

// Every pixel whose red, green and blue are all 255 becomes transparent.
void MakeWhitePixelsTransparent(GdkPixbuf* pixbuf);

// Over the common width and height, each pixel's alpha becomes 255 minus the mean
// of the mask pixel's red, green and blue (white masks out, black keeps). Nothing
// when either is nil, has no pixels or no alpha channel where one is needed.
void SetAlphaFromMask(GdkPixbuf* pixbuf, GdkPixbuf* mask);
