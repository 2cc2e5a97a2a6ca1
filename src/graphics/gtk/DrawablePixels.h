// Reading a drawable's pixels back into a pixbuf without leaving X events behind.
//
// GDK reads a drawable through shared-memory scratch images 256 x 64 pixels at
// a time, copying each tile with a GC that asks for graphics exposures: every
// tile leaves a NoExpose event (a GraphicsExpose one where a window's part is
// hidden) on a pixmap GDK does not know. GDK's event source then dispatches one
// such event per loop turn and drops it, so a 300-dpi page left 520 turns in
// which the loop does not block. CopyDrawablePixels removes those events as soon
// as the copy is done.
#pragma once

#include <gdk/gdk.h>

// gdk_pixbuf_get_from_drawable, with the same arguments and answer.
GdkPixbuf* CopyDrawablePixels(GdkPixbuf* dest, GdkDrawable* src, GdkColormap* colormap, int srcX, int srcY,
                              int destX, int destY, int width, int height);
